#include "run/scratch.h"

#include <cstring>

#include "run/run_log.h"
#include "run/platform.h"

ScratchFile::~ScratchFile() {
  if (!file_) return;
  std::fclose(file_);
  RemoveFile(path_);
}

bool ScratchFile::Open() {
  if (file_) return true;
  if (openFailed_) return false;
  file_ = OpenFile(path_, "w+b");
  openFailed_ = file_ == nullptr;
  return file_ != nullptr;
}

void ScratchFile::PutNumber(int64_t n) {
  const auto u = static_cast<uint64_t>(n);
  for (int shift = 0; shift < 64; shift += 8) buffer_ += static_cast<char>((u >> shift) & 0xFF);
}

void ScratchFile::PutReal(double d) {
  int64_t n = 0;
  static_assert(sizeof n == sizeof d);
  std::memcpy(&n, &d, sizeof n);
  PutNumber(n);
}

void ScratchFile::PutText(const std::string& t) {
  PutNumber(static_cast<int64_t>(t.size()));
  buffer_ += t;
}

bool ScratchFile::WriteAt(int64_t offset) {
  bool ok = file_ && SeekFile(file_, offset) &&
            std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size() && std::fflush(file_) == 0;
  buffer_.clear();
  return ok;
}

bool ScratchFile::ReadFrom(int64_t offset) { return file_ && SeekFile(file_, offset); }

int64_t ScratchFile::Offset() { return file_ ? TellFile(file_) : -1; }

bool ScratchFile::GetNumber(int64_t& n) {
  unsigned char b[8];
  if (!file_ || std::fread(b, 1, sizeof b, file_) != sizeof b) return false;
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
  n = static_cast<int64_t>(u);
  return true;
}

bool ScratchFile::GetReal(double& d) {
  int64_t n = 0;
  if (!GetNumber(n)) return false;
  std::memcpy(&d, &n, sizeof d);
  return true;
}

bool ScratchFile::GetText(std::string& t) {
  int64_t size = 0;
  if (!GetNumber(size) || size < 0 || size > (int64_t{1} << 20)) return false;
  t.resize(static_cast<size_t>(size));
  return size == 0 || std::fread(t.data(), 1, t.size(), file_) == t.size();
}

bool ScratchUnreadable(const ScratchFile& file) {
  Log("Zwischendatei %s nicht lesbar", file.Path());
  return false;
}
