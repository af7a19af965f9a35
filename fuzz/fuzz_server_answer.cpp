// Fuzzes the reading of a service answer from arbitrary bytes: the first
// line, the raw chunks after it, the "OK" answer convention, the client
// identity check and the decoding of what passes it. The bytes arrive in
// pieces of varying size (as the network delivers them), and the stream may
// end in a failure.
#include "AnswerReader.h"
#include "ByteSource.h"
#include "NetConstants.h"
#include "data/CFNKClientIdCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fnk::net::AnswerReader;
using fnk::net::ByteSource;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

/// Hands out the bytes in pieces of pseudo-random size (1 to 5000), then
/// ends, cleanly or with a failure.
class PieceSource : public ByteSource {
public:
    PieceSource(const std::string& bytes, uint32_t seed, bool failAtEnd)
        : m_bytes(bytes), m_state(seed | 1), m_failAtEnd(failAtEnd)
    {
    }
    std::span<const uint8_t> Peek() override
    {
        if (m_available == 0 && m_pos < m_bytes.size()) {
            m_state = m_state * 1103515245u + 12345u;
            m_available = std::min<size_t>(1 + (m_state >> 8) % 5000, m_bytes.size() - m_pos);
        }
        if (m_available == 0 && m_failAtEnd)
            m_failed = true;
        return {reinterpret_cast<const uint8_t*>(m_bytes.data()) + m_pos, m_available};
    }
    void Consume(size_t n) override
    {
        Check(n <= m_available);
        m_pos += n;
        m_available -= n;
    }
    bool Failed() const override { return m_failed; }

private:
    const std::string& m_bytes;
    size_t m_pos = 0;
    size_t m_available = 0;
    uint32_t m_state;
    bool m_failAtEnd;
    bool m_failed = false;
};

std::string WithoutCarriageReturns(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != '\r')
            out += c;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t seed = data[0];
    const bool failAtEnd = (data[0] & 0x80) != 0;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

    // A download: the first line, then the rest in chunks.
    {
        PieceSource source(body, seed, failAtEnd);
        AnswerReader reader(source);
        std::string line = "stale";
        const bool lineOk = reader.ReadLine(line);
        Check(lineOk == !line.empty());
        Check(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);
        Check(line.size() <= fnk::net::kMaxLineLength);

        const size_t lf = body.find('\n');
        const std::string expectedLine = WithoutCarriageReturns(body.substr(0, lf));
        const std::string rest = lf == std::string::npos ? std::string() : body.substr(lf + 1);
        const bool lineTooLong = expectedLine.size() > fnk::net::kMaxLineLength;
        if (!reader.Failed())
            Check(line == expectedLine);

        std::string chunks;
        std::vector<uint8_t> chunk(fnk::net::kChunkSize);
        std::vector<size_t> sizes;
        for (;;) {
            const size_t n = reader.ReadChunk(chunk.data(), chunk.size());
            Check(n <= chunk.size());
            sizes.push_back(n);
            if (n == 0)
                break;
            chunks.append(reinterpret_cast<const char*>(chunk.data()), n);
        }
        // Every chunk but the last two (a short one and the 0) is full.
        for (size_t i = 0; i + 2 < sizes.size(); ++i)
            Check(sizes[i] == fnk::net::kChunkSize);
        if (!lineTooLong && !(failAtEnd && lf == std::string::npos)) {
            Check(chunks == rest);
        } else {
            Check(chunks.size() <= rest.size());
        }
        Check(reader.Failed() == (failAtEnd || lineTooLong));
        Check(reader.ReadChunk(chunk.data(), chunk.size()) == 0);
    }

    // An answer and a client identity read the same bytes.
    {
        PieceSource source(body, seed, failAtEnd);
        AnswerReader reader(source);
        std::string answer;
        const bool ok = reader.ReadAnswer(answer);
        Check(ok || answer.empty());
        Check(answer.size() <= fnk::net::kMaxLineLength);
        if (!reader.Failed()) {
            // The first line, or the second when the first is "OK" in any case.
            const size_t lf = body.find('\n');
            const std::string first = WithoutCarriageReturns(body.substr(0, lf));
            std::string expected = first;
            if (first.size() == 2 && (first[0] == 'O' || first[0] == 'o') && (first[1] == 'K' || first[1] == 'k')) {
                const std::string rest = lf == std::string::npos ? std::string() : body.substr(lf + 1);
                expected = WithoutCarriageReturns(rest.substr(0, rest.find('\n')));
            }
            Check(ok && answer == expected);
        }

        PieceSource again(body, seed, failAtEnd);
        AnswerReader idReader(again);
        std::string id;
        const bool idOk = idReader.ReadClientId(id);
        if (idOk) {
            Check(id.size() == fnk::net::kTransmittedIdLength);
            Check(ok && id == answer);
            std::string stored;
            const int code = CFNKClientIdCodec::Decode(id, stored);
            Check(code >= CFNKClientIdCodec::kOk && code <= CFNKClientIdCodec::kCheckMismatch);
            if (code == CFNKClientIdCodec::kOk) {
                Check(stored.size() == 10);
                std::string back;
                Check(CFNKClientIdCodec::Decode(CFNKClientIdCodec::Encode(stored), back) == CFNKClientIdCodec::kOk);
                Check(back == stored);
            }
        }
    }
    return 0;
}
