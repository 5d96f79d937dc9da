// Makes the application's short sounds: "addLocationMove.m4a" (a rising swish, as a rod is cast)
// and "addLocationLongGesture.m4a" (a soft double tick, as a pin is placed by a long press).
// Usage: fishmap-make-sounds <bundle folder>
//
// The files are MPEG-4 audio (ftyp "M4A "), one track of Apple Lossless frames, 44.1 kHz, mono,
// 16 bits. Each frame is stored in the codec's uncompressed ("escape") form: a valid stream that
// any decoder of the format plays, and simple enough to write without an encoder library.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/command_line.h"

namespace {

constexpr std::uint32_t kSampleRate = 44100;
constexpr std::uint32_t kFrameLength = 4096;
constexpr double kPi = 3.14159265358979323846;

using Bytes = std::vector<std::uint8_t>;

void put8(Bytes& b, std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
void put16(Bytes& b, std::uint32_t v) {
  put8(b, v >> 8);
  put8(b, v);
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v);
}
void putTag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) put8(b, static_cast<std::uint8_t>(t[i]));
}
void putZeros(Bytes& b, std::size_t n) { b.insert(b.end(), n, 0); }
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

Bytes box(const char* type, const Bytes& payload) {
  Bytes b;
  put32(b, static_cast<std::uint32_t>(payload.size() + 8));
  putTag(b, type);
  append(b, payload);
  return b;
}
Bytes fullBox(const char* type, std::uint32_t versionAndFlags, const Bytes& payload) {
  Bytes p;
  put32(p, versionAndFlags);
  append(p, payload);
  return box(type, p);
}
void putMatrix(Bytes& b) {
  const std::uint32_t m[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
  for (auto v : m) put32(b, v);
}

class BitWriter {
 public:
  void write(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (fill_ == 0) out_.push_back(0);
      if ((value >> i) & 1) out_.back() |= static_cast<std::uint8_t>(0x80 >> fill_);
      fill_ = (fill_ + 1) % 8;
    }
  }
  Bytes take() {
    fill_ = 0;
    return std::move(out_);
  }

 private:
  Bytes out_;
  int fill_ = 0;
};

// One frame: a single-channel element in escape form, then the end element.
Bytes alacFrame(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count) {
  BitWriter w;
  bool partial = count != kFrameLength;
  w.write(0, 3);   // single channel element
  w.write(0, 4);   // element instance
  w.write(0, 12);  // unused
  w.write(partial ? 1 : 0, 1);
  w.write(0, 2);  // no shifted bytes
  w.write(1, 1);  // escape: samples follow verbatim
  if (partial) w.write(static_cast<std::uint32_t>(count), 32);
  for (std::size_t i = 0; i < count; ++i) w.write(static_cast<std::uint16_t>(samples[from + i]), 16);
  w.write(7, 3);  // end element
  return w.take();
}

Bytes m4a(const std::vector<std::int16_t>& samples) {
  std::vector<Bytes> frames;
  for (std::size_t at = 0; at < samples.size(); at += kFrameLength) {
    std::size_t n = std::min<std::size_t>(kFrameLength, samples.size() - at);
    frames.push_back(alacFrame(samples, at, n));
  }
  std::uint32_t duration = static_cast<std::uint32_t>(samples.size());
  std::uint32_t maxFrame = 0, total = 0;
  for (auto& f : frames) {
    maxFrame = std::max<std::uint32_t>(maxFrame, static_cast<std::uint32_t>(f.size()));
    total += static_cast<std::uint32_t>(f.size());
  }

  Bytes ftyp;
  putTag(ftyp, "M4A ");
  put32(ftyp, 0);
  putTag(ftyp, "M4A ");
  putTag(ftyp, "mp42");
  putTag(ftyp, "isom");
  Bytes ftypBox = box("ftyp", ftyp);

  // The codec's configuration, as the sample entry carries it.
  Bytes cookie;
  put32(cookie, kFrameLength);
  put8(cookie, 0);   // compatible version
  put8(cookie, 16);  // bit depth
  put8(cookie, 40);  // rice history mult
  put8(cookie, 10);  // rice initial history
  put8(cookie, 14);  // rice limit
  put8(cookie, 1);   // channels
  put16(cookie, 255);
  put32(cookie, maxFrame);
  put32(cookie, static_cast<std::uint32_t>(static_cast<std::uint64_t>(total) * 8 * kSampleRate /
                                           std::max<std::uint32_t>(duration, 1)));
  put32(cookie, kSampleRate);

  Bytes entry;
  putZeros(entry, 6);
  put16(entry, 1);  // data reference index
  putZeros(entry, 8);
  put16(entry, 1);   // channels
  put16(entry, 16);  // sample size
  put16(entry, 0);
  put16(entry, 0);
  put32(entry, kSampleRate << 16);
  append(entry, fullBox("alac", 0, cookie));

  Bytes stsd;
  put32(stsd, 1);
  append(stsd, box("alac", entry));

  Bytes stts;
  std::uint32_t full = static_cast<std::uint32_t>(samples.size() / kFrameLength);
  std::uint32_t rest = static_cast<std::uint32_t>(samples.size() % kFrameLength);
  put32(stts, (full ? 1 : 0) + (rest ? 1 : 0));
  if (full) {
    put32(stts, full);
    put32(stts, kFrameLength);
  }
  if (rest) {
    put32(stts, 1);
    put32(stts, rest);
  }

  Bytes stsc;
  put32(stsc, 1);
  put32(stsc, 1);
  put32(stsc, static_cast<std::uint32_t>(frames.size()));
  put32(stsc, 1);

  Bytes stsz;
  put32(stsz, 0);
  put32(stsz, static_cast<std::uint32_t>(frames.size()));
  for (auto& f : frames) put32(stsz, static_cast<std::uint32_t>(f.size()));

  auto buildMoov = [&](std::uint32_t chunkOffset) {
    Bytes stco;
    put32(stco, 1);
    put32(stco, chunkOffset);
    Bytes stbl;
    append(stbl, fullBox("stsd", 0, stsd));
    append(stbl, fullBox("stts", 0, stts));
    append(stbl, fullBox("stsc", 0, stsc));
    append(stbl, fullBox("stsz", 0, stsz));
    append(stbl, fullBox("stco", 0, stco));

    Bytes smhd;
    put32(smhd, 0);
    Bytes dref;
    put32(dref, 1);
    append(dref, fullBox("url ", 1, {}));
    Bytes minf;
    append(minf, fullBox("smhd", 0, smhd));
    append(minf, box("dinf", fullBox("dref", 0, dref)));
    append(minf, box("stbl", stbl));

    Bytes mdhd;
    put32(mdhd, 0);
    put32(mdhd, 0);
    put32(mdhd, kSampleRate);
    put32(mdhd, duration);
    put16(mdhd, 0x55C4);  // "und"
    put16(mdhd, 0);
    Bytes hdlr;
    put32(hdlr, 0);
    putTag(hdlr, "soun");
    putZeros(hdlr, 12);
    for (const char* c = "SoundHandler"; *c; ++c) put8(hdlr, static_cast<std::uint8_t>(*c));
    put8(hdlr, 0);
    Bytes mdia;
    append(mdia, fullBox("mdhd", 0, mdhd));
    append(mdia, fullBox("hdlr", 0, hdlr));
    append(mdia, box("minf", minf));

    Bytes tkhd;
    put32(tkhd, 0);
    put32(tkhd, 0);
    put32(tkhd, 1);  // track id
    put32(tkhd, 0);
    put32(tkhd, duration);
    putZeros(tkhd, 8);
    put16(tkhd, 0);
    put16(tkhd, 1);
    put16(tkhd, 0x0100);  // full volume
    put16(tkhd, 0);
    putMatrix(tkhd);
    put32(tkhd, 0);
    put32(tkhd, 0);
    Bytes trak;
    append(trak, fullBox("tkhd", 7, tkhd));
    append(trak, box("mdia", mdia));

    Bytes mvhd;
    put32(mvhd, 0);
    put32(mvhd, 0);
    put32(mvhd, kSampleRate);
    put32(mvhd, duration);
    put32(mvhd, 0x00010000);
    put16(mvhd, 0x0100);
    putZeros(mvhd, 10);
    putMatrix(mvhd);
    putZeros(mvhd, 24);
    put32(mvhd, 2);  // next track id
    Bytes moov;
    append(moov, fullBox("mvhd", 0, mvhd));
    append(moov, box("trak", trak));
    return box("moov", moov);
  };

  // The chunk offset does not change the moov's size, so a first pass measures it.
  std::size_t moovSize = buildMoov(0).size();
  Bytes out = ftypBox;
  append(out, buildMoov(static_cast<std::uint32_t>(ftypBox.size() + moovSize + 8)));
  Bytes mdat;
  for (auto& f : frames) append(mdat, f);
  append(out, box("mdat", mdat));
  return out;
}

std::int16_t clip(double v) {
  v = std::max(-1.0, std::min(1.0, v));
  return static_cast<std::int16_t>(std::lround(v * 32000));
}

// A swish rising from 280 Hz to 980 Hz over 0.35 s, with a little deterministic noise on top.
std::vector<std::int16_t> swish() {
  const double seconds = 0.35;
  std::size_t n = static_cast<std::size_t>(seconds * kSampleRate);
  std::vector<std::int16_t> out(n);
  double phase = 0;
  std::uint32_t lcg = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    double freq = 280 + 700 * t * t;
    phase += 2 * kPi * freq / kSampleRate;
    lcg = lcg * 1664525u + 1013904223u;
    double noise = (static_cast<double>(lcg >> 8) / (1u << 24)) * 2 - 1;
    double envelope = std::sin(kPi * t);
    out[i] = clip(envelope * (0.45 * std::sin(phase) + 0.12 * noise));
  }
  return out;
}

// Two short ticks of a 1.3 kHz tone, 0.09 s apart, each dying away quickly.
std::vector<std::int16_t> doubleTick() {
  const double seconds = 0.2;
  std::size_t n = static_cast<std::size_t>(seconds * kSampleRate);
  std::vector<std::int16_t> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    double v = 0;
    for (double start : {0.0, 0.09}) {
      double u = t - start;
      if (u >= 0) v += std::exp(-u * 60) * std::sin(2 * kPi * 1300 * u);
    }
    out[i] = clip(0.6 * v);
  }
  return out;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto done = fm::tools::checkArguments(
          argc, argv, 1,
          "usage: fishmap-make-sounds <bundle folder>\n"
          "Makes the application's two short sounds in the folder: addLocationMove.m4a and\n"
          "addLocationLongGesture.m4a.\n"))
    return *done;
  std::string dir = argv[1];
  struct Sound {
    const char* name;
    std::vector<std::int16_t> samples;
  } sounds[] = {{"addLocationMove", swish()}, {"addLocationLongGesture", doubleTick()}};
  for (auto& s : sounds) {
    std::string path = dir + "/" + s.name + ".m4a";
    if (!writeFile(path, m4a(s.samples))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
