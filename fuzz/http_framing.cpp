// Request framing: the bytes of a connection, given in pieces of varying size, read as requests
// one after another; a request read is within its limits, and the reader never takes a byte
// that is not its own.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "server/request_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fishmap::server::RequestReader;
  if (size < 2) return 0;
  // The first byte chooses how the rest arrives: in pieces of 1 to 256 bytes; the second, the
  // body limit the route allows.
  const std::size_t piece = 1 + data[0];
  const std::size_t limit = 16u << (data[1] & 15);
  std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);
  constexpr std::size_t kMaxBody = 64 * 1024;

  std::string buffer;
  std::size_t offered = 0;
  auto reader = std::make_unique<RequestReader>(kMaxBody);
  for (int requests = 0; requests < 64;) {
    if (offered < stream.size() && (buffer.empty() || reader->state() == RequestReader::State::Head ||
                                    reader->state() == RequestReader::State::Body)) {
      const std::size_t n = std::min(piece, stream.size() - offered);
      buffer.append(stream.substr(offered, n));
      offered += n;
    }
    const std::size_t taken = reader->read(buffer);
    FUZZ_CHECK(taken <= buffer.size());
    buffer.erase(0, taken);
    switch (reader->state()) {
      case RequestReader::State::HeadDone:
        FUZZ_CHECK(!reader->request().method.empty());
        FUZZ_CHECK(reader->request().target.size() <= RequestReader::kMaxTarget);
        FUZZ_CHECK(!reader->request().target.empty() && reader->request().target.front() == '/');
        reader->readBody(limit);
        continue;
      case RequestReader::State::Done: {
        const auto request = reader->takeRequest();
        FUZZ_CHECK(request.body.size() <= std::min(limit, kMaxBody));
        ++requests;
        reader = std::make_unique<RequestReader>(kMaxBody);
        if (buffer.empty() && offered == stream.size()) return 0;
        continue;
      }
      case RequestReader::State::Refused: {
        const int status = reader->refusal();
        FUZZ_CHECK(status == 400 || status == 413 || status == 414);
        return 0;
      }
      case RequestReader::State::Head:
      case RequestReader::State::Body:
        if (offered == stream.size()) {
          reader->endOfStream();
          FUZZ_CHECK(!reader->started() || reader->state() == RequestReader::State::Refused);
          return 0;
        }
        continue;
    }
  }
  return 0;
}
