/*
 * Splits a service answer pulled from a ByteSource into lines and then raw chunks, consuming from
 * the source only what each read uses, so a line and the chunks after it split at the first line
 * feed. ReadLine is the base; ReadAnswer skips a leading "OK" line, and ReadClientId and
 * ReadOneTimeCode check the answer's shape on top of it. A stream failure or an over-long line
 * sets m_failed, after which every read yields nothing.
 */
#include "AnswerReader.h"

#include <algorithm>
#include <cstring>

namespace fnk::net {

namespace {

bool EqualsOkIgnoringCase(const std::string& s)
{
    return s.size() == 2 && (s[0] == 'O' || s[0] == 'o') && (s[1] == 'K' || s[1] == 'k');
}

} // namespace

bool AnswerReader::ReadLine(std::string& out)
{
    out.clear();
    if (m_failed)
        return false;
    for (;;) {
        auto bytes = m_source.Peek();
        if (bytes.empty()) {
            if (m_source.Failed()) {
                m_failed = true;
                out.clear();
                return false;
            }
            break; // end of body
        }
        auto lf = std::find(bytes.begin(), bytes.end(), uint8_t('\n'));
        // Without a line feed in this span, take is the whole span, so the loop peeks again until
        // a line feed or the end of the body.
        size_t take = static_cast<size_t>(lf - bytes.begin());
        for (size_t i = 0; i < take; ++i)
            if (bytes[i] != '\r')
                out.push_back(static_cast<char>(bytes[i]));
        bool foundEnd = lf != bytes.end();
        m_source.Consume(foundEnd ? take + 1 : take);
        // Checked after each span, so the limit covers the line gathered so far across peeks.
        if (out.size() > kMaxLineLength) {
            m_failed = true;
            out.clear();
            return false;
        }
        if (foundEnd)
            break;
    }
    return !out.empty();
}

bool AnswerReader::ReadAnswer(std::string& out)
{
    // A false result here may only mean an empty line, so Failed() decides instead.
    ReadLine(out);
    if (Failed())
        return false;
    if (EqualsOkIgnoringCase(out)) {
        ReadLine(out);
        if (Failed())
            return false;
    }
    return true;
}

bool AnswerReader::ReadClientId(std::string& out)
{
    return ReadAnswer(out) && out.size() == kTransmittedIdLength;
}

bool AnswerReader::ReadOneTimeCode(std::string& out)
{
    auto refuse = [&out] {
        out.clear();
        return false;
    };
    if (!ReadAnswer(out) || out.empty() || out.size() > kMaxOneTimeCodeLength)
        return refuse();
    for (unsigned char c : out)
        if (c < 0x21 || c > 0x7E)
            return refuse();
    // Only blank bytes may follow: a page of several lines is no code.
    size_t trailing = 0;
    uint8_t buffer[256];
    // Zero means either the end of the body or a failure; the check after the loop tells them
    // apart.
    while (size_t n = ReadChunk(buffer, sizeof buffer)) {
        trailing += n;
        if (trailing > kMaxTrailingBlank)
            return refuse();
        for (size_t i = 0; i < n; ++i)
            if (buffer[i] != '\r' && buffer[i] != '\n' && buffer[i] != ' ' && buffer[i] != '\t')
                return refuse();
    }
    if (Failed())
        return refuse();
    return true;
}

size_t AnswerReader::ReadChunk(uint8_t* buffer, size_t capacity)
{
    if (m_failed)
        return 0;
    size_t done = 0;
    while (done < capacity) {
        auto bytes = m_source.Peek();
        if (bytes.empty()) {
            if (m_source.Failed())
                m_failed = true;
            break;
        }
        // Takes at most what the source has buffered and what room is left, consuming exactly
        // that.
        size_t n = std::min(capacity - done, bytes.size());
        std::memcpy(buffer + done, bytes.data(), n);
        m_source.Consume(n);
        done += n;
    }
    return done;
}

} // namespace fnk::net
