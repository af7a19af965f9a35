#pragma once
// Reads a service answer as lines and then raw chunks from one byte stream.
// Lines and chunks share the stream's buffer, so bytes fetched ahead of a
// line break come out of the next chunk: a text line followed by a binary
// package splits exactly at the first line feed.

#include "ByteSource.h"
#include "NetConstants.h"

#include <string>

namespace fnk::net {

class AnswerReader {
public:
    explicit AnswerReader(ByteSource& source) : m_source(source) {}

    /// Reads one line: the bytes up to the next line feed or the end of the
    /// body, carriage returns dropped wherever they stand, the line feed
    /// removed. Returns true when the line is not empty; on a read failure
    /// (or a line longer than kMaxLineLength) out is empty and false is
    /// returned.
    bool ReadLine(std::string& out);
    /// Reads one line, or the line after it when the first is "OK" in any
    /// case. Returns true unless reading failed; an empty answer succeeds.
    bool ReadAnswer(std::string& out);
    /// As ReadAnswer, but succeeds only for an answer of exactly 18
    /// characters (a transmitted client identity).
    bool ReadClientId(std::string& out);
    /// As ReadAnswer, but succeeds only when the answer is a one-time code:
    /// one line of 1 to kMaxOneTimeCodeLength printable ASCII characters
    /// (no spaces or control characters), with nothing but blank bytes
    /// after it. An error page, an empty answer or a text of several lines
    /// fails and out is cleared.
    bool ReadOneTimeCode(std::string& out);
    /// Fills buffer with up to capacity bytes of the rest of the body.
    /// Returns the count read; 0 at the end of the body or after a failure
    /// (Failed() tells them apart).
    size_t ReadChunk(uint8_t* buffer, size_t capacity = kChunkSize);
    /// True once a read needed bytes the failed stream could not give (bytes
    /// that arrived before a failure are still read normally).
    bool Failed() const noexcept { return m_failed; }

private:
    ByteSource& m_source;
    bool m_failed = false;
};

} // namespace fnk::net
