/*
 * Keeps the service's clients in one SQLite connection, which the constructor opens; the
 * constructor also creates the two tables when they are missing. Each public method holds the
 * mutex for its whole run and prepares its statements through the local Statement wrapper. Methods
 * that write wrap their writes in a Transaction, so a thrown error or an early return rolls all of
 * them back. Identities and one-time codes come from RandomHex. Completed months live in a second
 * table keyed by client and month, tied to clients by a foreign key.
 */
#include "ClientStore.h"

#include <sqlite3.h>

#include <random>
#include <stdexcept>

namespace service {

namespace {

/// A prepared statement released at scope end.
class Statement {
public:
    // Prepares sql up to its terminating NUL (length -1); on failure it throws, so the destructor
    // never runs for a statement that failed to prepare.
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("client database: cannot prepare: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    // Copying is refused so that only one object finalizes each statement.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are 1-based; SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string
    // may go away before Step; returning *this lets binds chain.
    Statement& Bind(int index, const std::string& text)
    {
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, int value)
    {
        sqlite3_bind_int(m_stmt, index, value);
        return *this;
    }
    /// SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return sqlite3_step(m_stmt); }
    // Columns are 0-based and read from the row of the last Step that gave SQLITE_ROW.
    int Int(int column) { return sqlite3_column_int(m_stmt, column); }
    std::string Text(int column)
    {
        auto* p = sqlite3_column_text(m_stmt, column);
        // A NULL column comes back as an empty string.
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

/// Commits at Commit(), rolls back when left early (an exception).
class Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db)
    {
        // BEGIN IMMEDIATE takes the write lock at once, so a check followed by a write inside the
        // transaction sees no change from another connection in between; waiting for the lock is
        // bounded by the connection's busy timeout.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("client database: cannot begin: ") + sqlite3_errmsg(db));
    }
    ~Transaction()
    {
        // Runs after an exception or an early return that came before Commit.
        if (!m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit()
    {
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("client database: cannot commit: ") + sqlite3_errmsg(m_db));
        // Set only after COMMIT succeeds, so a failed commit is still rolled back by the
        // destructor.
        m_done = true;
    }

private:
    sqlite3* m_db;
    bool m_done = false;
};

// Turns an unexpected step result into an exception carrying the connection's last error message.
void Expect(sqlite3* db, int rc, int wanted, const char* what)
{
    if (rc != wanted)
        throw std::runtime_error(std::string("client database: ") + what + ": " + sqlite3_errmsg(db));
}

} // namespace

ClientStore::ClientStore(const std::string& path)
{
    // An empty path opens a private in-memory database, which is gone when the connection closes.
    std::string file = path.empty() ? ":memory:" : path;
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so its message is read and
        // the handle closed; a null handle means SQLite could not allocate one.
        std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open the client database \"" + file + "\": " + why);
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement reports busy.
    sqlite3_busy_timeout(m_db, 5000);
    try {
        // Foreign keys are enforced per connection, so this must run on every open for
        // completed_months to refuse rows of unknown clients.
        Exec("PRAGMA foreign_keys = ON");
        Exec("CREATE TABLE IF NOT EXISTS clients ("
             " id TEXT PRIMARY KEY,"
             " app_id INTEGER NOT NULL,"
             " sex INTEGER NOT NULL, work INTEGER NOT NULL, env INTEGER NOT NULL,"
             " magazine INTEGER NOT NULL, age INTEGER NOT NULL, area INTEGER NOT NULL,"
             " otc TEXT,"
             " created TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,"
             " modified TEXT)");
        Exec("CREATE TABLE IF NOT EXISTS completed_months ("
             " client_id TEXT NOT NULL REFERENCES clients(id),"
             " month INTEGER NOT NULL,"
             " PRIMARY KEY (client_id, month))");
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the handle is closed here.
        sqlite3_close(m_db);
        throw;
    }
}

ClientStore::~ClientStore()
{
    sqlite3_close(m_db);
}

void ClientStore::Exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("client database: " + why);
    }
}

std::string ClientStore::RandomHex(size_t digits)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // One engine per thread, seeded once, so concurrent callers never share generator state;
    // engine() & 15 picks one of the 16 digits.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    std::string out;
    for (size_t i = 0; i < digits; ++i)
        out.push_back(kHex[engine() & 15]);
    return out;
}

std::string ClientStore::AddClient(const ClientAnswers& a)
{
    std::lock_guard lock(m_mutex);
    // The transaction spans the existence check and the insert, so two connections on the same
    // file cannot both take one identity.
    Transaction tx(m_db);
    for (;;) {
        std::string id = RandomHex(10);
        // The program tells a registered client from a new one by the
        // leading number of the transmitted identity, whose first digit is
        // the decimal digit sum divided by 10: an identity whose digits add
        // up to less than 10 would make its client register anew at every
        // questionnaire. Such identities are never handed out.
        int digitSum = 0;
        for (char c : id)
            if (c >= '0' && c <= '9')
                digitSum += c - '0';
        // Example: "ABCDEF0120" has decimal digits adding up to 3 and is drawn again; "A0B1C2D3E4"
        // adds up to 10 and is kept.
        if (digitSum < 10)
            continue;
        Statement exists(m_db, "SELECT 1 FROM clients WHERE id = ?1");
        exists.Bind(1, id);
        if (exists.Step() == SQLITE_ROW)
            continue; // taken: draw again
        Statement insert(m_db, "INSERT INTO clients (id, app_id, sex, work, env, magazine, age, area)"
                               " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        insert.Bind(1, id).Bind(2, a.appId);
        // answers[0..5] go to parameters ?3..?8 in the column order sex, work, env, magazine, age,
        // area.
        for (int i = 0; i < 6; ++i)
            insert.Bind(3 + i, a.answers[static_cast<size_t>(i)]);
        Expect(m_db, insert.Step(), SQLITE_DONE, "cannot add a client");
        tx.Commit();
        return id;
    }
}

bool ClientStore::UpdateClient(const std::string& id, const ClientAnswers& a)
{
    std::lock_guard lock(m_mutex);
    Transaction tx(m_db);
    Statement update(m_db, "UPDATE clients SET app_id = ?2, sex = ?3, work = ?4, env = ?5, magazine = ?6,"
                           " age = ?7, area = ?8, modified = CURRENT_TIMESTAMP WHERE id = ?1");
    update.Bind(1, id).Bind(2, a.appId);
    for (int i = 0; i < 6; ++i)
        update.Bind(3 + i, a.answers[static_cast<size_t>(i)]);
    Expect(m_db, update.Step(), SQLITE_DONE, "cannot update a client");
    // One changed row means the id exists; when none changed, the empty transaction is still
    // committed and false returned.
    bool found = sqlite3_changes(m_db) == 1;
    tx.Commit();
    return found;
}

std::optional<ClientAnswers> ClientStore::FindClient(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    Statement q(m_db, "SELECT app_id, sex, work, env, magazine, age, area FROM clients WHERE id = ?1");
    q.Bind(1, id);
    if (q.Step() != SQLITE_ROW)
        return std::nullopt;
    ClientAnswers a;
    a.appId = q.Int(0);
    for (int i = 0; i < 6; ++i)
        a.answers[static_cast<size_t>(i)] = q.Int(1 + i);
    return a;
}

std::optional<std::string> ClientStore::IssueOneTimeCode(const std::string& id, const std::vector<int>& months)
{
    std::lock_guard lock(m_mutex);
    Transaction tx(m_db);
    // Sixteen hex digits; storing it replaces any earlier code, which then no longer passes
    // CheckOneTimeCode.
    std::string code = RandomHex(16);
    Statement update(m_db, "UPDATE clients SET otc = ?2 WHERE id = ?1");
    update.Bind(1, id).Bind(2, code);
    Expect(m_db, update.Step(), SQLITE_DONE, "cannot store a one-time code");
    if (sqlite3_changes(m_db) != 1)
        return std::nullopt; // unknown client: the transaction rolls back
    for (int month : months) {
        // INSERT OR IGNORE skips a month already recorded for the client, so a month reported
        // twice does not break the primary key.
        Statement insert(m_db, "INSERT OR IGNORE INTO completed_months (client_id, month) VALUES (?1, ?2)");
        insert.Bind(1, id).Bind(2, month);
        Expect(m_db, insert.Step(), SQLITE_DONE, "cannot record a completed month");
    }
    tx.Commit();
    return code;
}

bool ClientStore::CheckOneTimeCode(const std::string& id, const std::string& code)
{
    std::lock_guard lock(m_mutex);
    Statement q(m_db, "SELECT otc FROM clients WHERE id = ?1 AND otc IS NOT NULL");
    q.Bind(1, id);
    // Step must run before Text; an empty code never matches, and a client without a code is
    // filtered out by the query itself.
    return q.Step() == SQLITE_ROW && !code.empty() && q.Text(0) == code;
}

std::vector<int> ClientStore::CompletedMonths(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    Statement q(m_db, "SELECT month FROM completed_months WHERE client_id = ?1 ORDER BY month");
    q.Bind(1, id);
    std::vector<int> months;
    while (q.Step() == SQLITE_ROW)
        months.push_back(q.Int(0));
    return months;
}

int ClientStore::ClientCount()
{
    std::lock_guard lock(m_mutex);
    Statement q(m_db, "SELECT COUNT(*) FROM clients");
    // Gives 0 when the count query yields no row.
    return q.Step() == SQLITE_ROW ? q.Int(0) : 0;
}

} // namespace service
