/*
 * Converts the client identity between its stored and transmitted forms. EncodeWithOffset adds the
 * offset to each byte, writes the sum as three reversed hex digits after a check digit, and
 * appends the offset. Decode reverses this and recomputes the check digit from the decoded text.
 */
#include "data/CFNKClientIdCodec.h"

#include <cstdio>
#include <random>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool AllHex(std::string_view s)
{
    for (char c : s)
        if (HexValue(c) < 0)
            return false;
    return true;
}

// The sum of the decimal digits of a text (letters count 0), divided by 10.
int CheckValue(std::string_view s)
{
    // Ten digits sum to at most 90, so the value is a single digit; "1234567890" gives 45 / 10 =
    // 4.
    int sum = 0;
    for (char c : s)
        if (c >= '0' && c <= '9')
            sum += c - '0';
    return sum / 10;
}

void ToUpper(std::string& s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
}

int RandomOffset()
{
    thread_local std::mt19937 rng{std::random_device{}()};
    // One generator per thread; the result runs from 1 to 255 and is never 0.
    return static_cast<int>(rng() % 255) + 1;
}

} // namespace

bool CFNKClientIdCodec::IsStoredForm(std::string_view text)
{
    return text.size() == kStoredLength && AllHex(text);
}

std::string CFNKClientIdCodec::Encode(std::string_view stored) { return EncodeWithOffset(stored, RandomOffset()); }

std::string CFNKClientIdCodec::EncodeWithOffset(std::string_view stored, int offset)
{
    if (!IsStoredForm(stored) || offset < 1 || offset > 255)
        return {};
    std::string out = std::to_string(CheckValue(stored));
    char buf[8];
    for (size_t i = 0; i < kStoredLength; i += 2) {
        // v + offset is at most 510, so it always takes three hex digits. Pair "0A" with offset
        // 0x20 gives 42, printed "02a", pushed as "a20" and upper-cased to "A20". The output is 1
        // + 15 + 2 = 18 characters.
        const int v = HexValue(stored[i]) * 16 + HexValue(stored[i + 1]);
        std::snprintf(buf, sizeof buf, "%03x", v + offset);
        out.push_back(buf[2]);
        out.push_back(buf[1]);
        out.push_back(buf[0]);
    }
    std::snprintf(buf, sizeof buf, "%02x", offset);
    out += buf;
    ToUpper(out);
    return out;
}

int CFNKClientIdCodec::Decode(std::string_view transmitted, std::string& stored)
{
    stored.clear();
    if (transmitted.size() != kTransmittedLength)
        return kWrongLength;
    if (!AllHex(transmitted))
        return kNotHex;
    const char checkChar = transmitted.front();
    const int offset = HexValue(transmitted[16]) * 16 + HexValue(transmitted[17]);
    std::string decoded;
    bool inRange = true;
    char buf[8];
    for (size_t g = 0; g < 5; ++g) {
        const size_t at = 1 + g * 3;
        // Each group holds its three digits in reverse order.
        const int sum = HexValue(transmitted[at + 2]) * 256 + HexValue(transmitted[at + 1]) * 16
            + HexValue(transmitted[at]);
        // Decoding "A20" with offset 0x20 gives 42 - 32 = 10, written "0A".
        const int v = sum - offset;
        if (v < 0 || v > 255) {
            inRange = false;
            // The loop goes on past a bad group, but the result is rejected below and stored stays
            // empty.
            continue;
        }
        std::snprintf(buf, sizeof buf, "%02x", v);
        decoded += buf;
    }
    // A group outside one byte, or a letter where the check digit stands,
    // cannot come from an encoded stored form.
    if (!inRange)
        return kCheckMismatch;
    ToUpper(decoded);
    stored = decoded;
    if (checkChar < '0' || checkChar > '9' || CheckValue(decoded) != checkChar - '0')
        return kCheckMismatch;
    return kOk;
}
