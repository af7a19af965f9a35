#pragma once
// The two forms of the client identity. Stored form: 10 hexadecimal
// digits. Transmitted form: 18 characters (check digit, five reversed
// 3-digit groups each holding a pair plus a random offset r, and r in two
// digits), made afresh at every use so two requests never carry the same
// text.

#include <string>
#include <string_view>

class CFNKClientIdCodec {
public:
    static constexpr size_t kStoredLength = 10;
    static constexpr size_t kTransmittedLength = 18;

    /// Result codes of Decode.
    enum Result : int {
        kOk = 0,            ///< decoded and the check digit matches
        kWrongLength = 1,   ///< not 18 characters
        kNotHex = 2,        ///< a character is not a hexadecimal digit
        kCheckMismatch = 3, ///< the check digit does not match, or the text
                            ///< cannot come from a stored form
    };

    /// The transmitted form of a stored form with a random offset 1 to 255;
    /// empty when stored is not exactly 10 hexadecimal digits.
    static std::string Encode(std::string_view stored);
    /// The same with a given offset r (1 to 255); empty when r is outside.
    static std::string EncodeWithOffset(std::string_view stored, int offset);
    /// Decodes a transmitted form (either case) into its stored form in
    /// upper case. On kWrongLength and kNotHex stored is empty; on
    /// kCheckMismatch it is the decoded text when there is one (the caller
    /// discards it).
    static int Decode(std::string_view transmitted, std::string& stored);
    /// True for exactly 10 hexadecimal digits.
    static bool IsStoredForm(std::string_view text);
};
