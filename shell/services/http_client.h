// shell/services/http_client.h — what the libcurl client adds to every transfer beyond the request's
// own settings: a bound on an answer held in memory, a stall limit for streamed bodies, and one
// switch that ends every transfer running when the client closes.
#pragma once

#include <cstdint>
#include <string_view>

namespace morlo::services {

// The largest answer held in memory (API answers, update manifests, error pages). A larger one is
// refused as soon as its size is known, with ANSWER_TOO_LARGE as the error.
inline constexpr std::int64_t MAX_ANSWER_BYTES = 4 * 1024 * 1024;
inline constexpr std::string_view ANSWER_TOO_LARGE = "the server's answer is larger than 4 MB";

// A streamed body (a download) must keep moving: fewer bytes than this per second, on average over
// the request's time-out, ends it.
inline constexpr long STREAM_MIN_BYTES_PER_SECOND = 1024;

// The error of a transfer ended by cancel_background_transfers.
inline constexpr std::string_view TRANSFER_CANCELLED = "the request was cancelled";

// For a closing client: ends every transfer running now, within about a second, and every one that
// another thread than the caller's starts afterwards, with TRANSFER_CANCELLED. The caller's own
// later requests (the shutdown's farewell calls) run as usual. Safe from any thread.
void cancel_background_transfers();
// Lets every thread's transfers run again (a client that did not close after all; tests).
void resume_background_transfers();

}  // namespace morlo::services
