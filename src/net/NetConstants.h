#pragma once
// Fixed values of the service protocol: sizes, timeouts, progress steps and
// the texts every request carries. Kept in one place so tests and callers
// never restate them.

#include <cstddef>
#include <cstdint>

namespace fnk::net {

/// Largest piece of an answer body handed out by one chunk read.
inline constexpr size_t kChunkSize = 4096;
/// Size of libcurl's own receive buffer for a transfer: the most it reads
/// from the socket at once and hands over in one delivery.
inline constexpr size_t kTransferBufferSize = 128 * 1024;
/// Bytes an answer may hold in memory ahead of the reader. A download keeps
/// at most this much (plus libcurl's own receive buffer) whatever its size.
/// Several deliveries fit, so the transfer rarely has to pause on loopback.
inline constexpr size_t kReceiveBufferSize = 4 * kTransferBufferSize;
/// Longest first line or answer line accepted. A longer line is not an
/// answer of the service, and reading it whole would let a hostile server
/// fill memory.
inline constexpr size_t kMaxLineLength = 8 * 1024;

/// Time allowed to reach the server.
inline constexpr int64_t kConnectTimeoutMs = 20000;
/// Once connected: time without progress on sending or receiving that
/// counts as failure.
inline constexpr int64_t kStallTimeoutMs = 10000;

inline constexpr const char* kUserAgent = "Vantrelle";
inline constexpr const char* kContentTypeHeader =
    "Content-Type: application/x-www-form-urlencoded";

/// Length of the transmitted form of a client identity.
inline constexpr size_t kTransmittedIdLength = 18;

/// Longest one-time code accepted from the completion endpoint. The code
/// goes into the address of a page opened in the browser.
inline constexpr size_t kMaxOneTimeCodeLength = 256;
/// Blank bytes (line breaks, spaces) an answer may carry after its last line.
inline constexpr size_t kMaxTrailingBlank = 1024;

/// The download progress bar runs from 0 to this, one step per chunk.
inline constexpr int kProgressSteps = 25;
/// Period of the download dialog's polling timer.
inline constexpr int kDownloadTimerMs = 300;
/// Pause between the steps of the closing animation of the progress bar.
inline constexpr int kProgressAnimationStepMs = 10;

/// Write buffer of dl.fnk while the download runs.
inline constexpr size_t kFileBufferSize = 64 * 1024;

/// File name of the daily download inside "<data root>/diary/tmp".
inline constexpr const char* kDownloadFileName = "dl.fnk";

} // namespace fnk::net
