#pragma once
// The service's clients in SQLite: identity, questionnaire answers,
// edition, the current one-time code and the months reported complete.
// Every statement is prepared with bound values and every change runs in a
// transaction; one lock serialises the connection across request threads.

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace service {

struct ClientAnswers {
    std::array<int, 6> answers{}; ///< sex, work, env, magazine, age, area
    int appId = 0;
};

class ClientStore {
public:
    /// Opens (creating when needed) the database at path; ":memory:" or an
    /// empty path keeps it in memory. Throws std::runtime_error on failure.
    explicit ClientStore(const std::string& path);
    ~ClientStore();
    ClientStore(const ClientStore&) = delete;
    ClientStore& operator=(const ClientStore&) = delete;

    /// Registers a new client under a fresh random identity (10 upper-case
    /// hexadecimal digits whose decimal digits add up to 10 or more, so its
    /// transmitted form starts with a non-zero digit) and returns it.
    std::string AddClient(const ClientAnswers& answers);
    /// Replaces a known client's answers; false for an unknown client.
    bool UpdateClient(const std::string& id, const ClientAnswers& answers);
    /// The client's answers, or nothing when unknown.
    std::optional<ClientAnswers> FindClient(const std::string& id);
    /// Gives a known client a new one-time code (the old one becomes stale)
    /// and records the completed months; nothing for an unknown client.
    std::optional<std::string> IssueOneTimeCode(const std::string& id, const std::vector<int>& months);
    /// True when code is the client's current one-time code.
    bool CheckOneTimeCode(const std::string& id, const std::string& code);
    /// Months (yyyymm) the client reported complete, ascending.
    std::vector<int> CompletedMonths(const std::string& id);
    int ClientCount();

private:
    void Exec(const char* sql);
    std::string RandomHex(size_t digits);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
};

} // namespace service
