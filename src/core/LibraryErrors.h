#pragma once
// Errors raised by the collection library. The library never shows a
// message: it throws, and the windows choose what the user sees.

#include <cstdint>
#include <stdexcept>
#include <string>

/// An error with a four-character code held as a multi-character constant
/// ('IO00'). On this little-endian machine its bytes in memory read reversed
/// ("00OI"). Raised through the internal-error path it also records the
/// source file and line.
class generic_exception : public std::exception {
public:
    explicit generic_exception(int32_t code);
    generic_exception(int32_t code, std::string file, int line);
    ~generic_exception() override;

    const char* what() const noexcept override;
    virtual int32_t GetCode() const noexcept { return m_code; }
    /// The code as its four letters in reading order ("IO00").
    std::string CodeText() const;
    const std::string& File() const noexcept { return m_file; }
    int Line() const noexcept { return m_line; }

private:
    int32_t m_code;
    std::string m_file;
    int m_line = 0;
    std::string m_what;
};

/// A required object (a process-wide singleton, an item, an operand) is missing.
class null_exception : public std::logic_error {
public:
    null_exception();
};

namespace fnk {

/// Error codes of the library.
enum ErrorCode : int32_t {
    kErrWrite = 'IO00',          ///< writing an index, sheet information or trade file failed
    kErrMessenger = 'IO03',      ///< an internal check of the message exchanger failed
    kErrItemRead = 'IO05',       ///< an item's "item" file cannot be read
    kErrPackageLoad = 'IO08',    ///< copying or loading a package through the exchanger failed
    kErrItemCachedTwice = 'AP00',///< an item ID was cached twice
    kErrNetwork = 'NW00',        ///< a server request made by the application failed
};

/// Raises a generic_exception with the code.
[[noreturn]] void ThrowCode(int32_t code);

/// The internal-error path: copies the error's code with the raising place
/// into a new generic_exception and throws it. Used for conditions that
/// should always hold.
[[noreturn]] void ThrowInternal(const generic_exception& e, const char* file, int line);

/// The standard out-of-range error for a category number outside 0 to 8.
[[noreturn]] void ThrowSubscript();

/// Text of the standard out-of-range error.
inline constexpr const char* kSubscriptText = "invalid vector<T> subscript";

} // namespace fnk

#define FNK_INTERNAL_ERROR(code) ::fnk::ThrowInternal(::generic_exception(code), __FILE__, __LINE__)
