// Lists that grow with the circle (records left out, retro differences, new
// values of the difference step) keep a bounded number of records in memory;
// the others wait in a scratch file beside the run log and come back from it
// in order. A list whose file cannot be made holds its records as before; a
// file that cannot be read back whole is never taken for the end of the list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

// The scratch file of one list: records of numbers and texts in a fixed byte
// order. Removed when the last list that refers to it is gone.
class ScratchFile {
 public:
  explicit ScratchFile(std::string path) : path_(std::move(path)) {}
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Opens the file (once); false when it cannot be made.
  bool Open();
  const std::string& Path() const { return path_; }

  // A record is put together in a buffer and then written at offset; false
  // on a write error.
  void PutNumber(int64_t n);
  void PutReal(double d);
  void PutText(const std::string& t);
  bool WriteAt(int64_t offset);
  int64_t Written() const { return static_cast<int64_t>(buffer_.size()); }

  // Reading starts at an offset; each Get is false when the file ends or is
  // not what was written.
  bool ReadFrom(int64_t offset);
  int64_t Offset();
  bool GetNumber(int64_t& n);
  bool GetReal(double& d);
  bool GetText(std::string& t);
  template <class N>
  bool GetNumberAs(N& n) {
    int64_t v = 0;
    if (!GetNumber(v)) return false;
    n = static_cast<N>(v);
    return true;
  }

 private:
  std::string path_, buffer_;
  std::FILE* file_ = nullptr;
  bool openFailed_ = false;
};

// Logs that the scratch file cannot be read back whole; returns false.
bool ScratchUnreadable(const ScratchFile& file);

// A list of records: at most `held` in memory, the others in the scratch file
// in runs of `held`. Without Less the records come back in the order added;
// with it, in the order of Less, records of the same rank in the order added
// (each run is sorted as it goes to the file, and the runs are merged).
// Records go to and come from the file through two functions of their type:
//   void PutRecord(ScratchFile&, const T&);
//   bool GetRecord(ScratchFile&, T&);
// A copy of the list (the state of the run before a step that may be started
// over) shares the file: what the list wrote after the copy was made is
// written over when the copy takes its place again.
template <class T, class Less = void>
class ScratchList {
 public:
  ScratchList() = default;

  // Where the records beyond `held` go; before the first record is added.
  // Without it every record is held.
  void SetScratch(std::string path, size_t held) {
    if (file_ || !path_.empty() || refused_) return;
    path_ = std::move(path);
    held_ = held;
  }
  bool HasScratch() const { return !path_.empty(); }

  void push_back(T record) {
    buffer_.push_back(std::move(record));
    ++size_;
    if (!path_.empty() && buffer_.size() > held_) Spill();
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // A record by its place: only while nothing went to the scratch file.
  const T& operator[](size_t i) const {
    if (!runs_.empty() || i >= buffer_.size()) throw std::out_of_range("ScratchList");
    return buffer_[i];
  }
  const T& front() const { return (*this)[0]; }

  // Every record in the list's order; false (with a log line) when the ones
  // in the scratch file could not be read back whole. A file that took not
  // every record is known before any record is handed on.
  template <class F>
  bool ForEach(F each) const {
    if (failed_) return ScratchUnreadable(*file_);
    if constexpr (std::is_void_v<Less>) {
      for (const Run& r : runs_) {
        if (!file_->ReadFrom(r.Offset)) return ScratchUnreadable(*file_);
        for (int64_t i = 0; i < r.Count; ++i) {
          T record;
          if (!GetRecord(*file_, record)) return ScratchUnreadable(*file_);
          each(static_cast<const T&>(record));
        }
      }
      for (const T& record : buffer_) each(record);
      return true;
    } else {
      return Merged(each);
    }
  }

 private:
  struct Run {
    int64_t Offset = 0;
    int64_t Count = 0;
  };
  // One run on its way through the merge: a few of its records at a time.
  struct Reader {
    int64_t Offset = 0, Left = 0;
    std::vector<T> Ahead;
    size_t Next = 0;
  };
  static constexpr size_t kReadAhead = 256;

  // The buffer goes to the file as one run; false when it cannot (it stays
  // held then).
  void Spill() {
    if (failed_) return;
    if (!file_) {
      auto file = std::make_shared<ScratchFile>(path_);
      if (!file->Open()) {
        path_.clear();  // held from now on
        refused_ = true;
        return;
      }
      file_ = std::move(file);
    }
    if constexpr (!std::is_void_v<Less>) std::stable_sort(buffer_.begin(), buffer_.end(), Less());
    const int64_t offset = end_;
    for (const T& record : buffer_) {
      PutRecord(*file_, record);
      if (file_->Written() >= kPiece && !Flush()) return;
    }
    if (!Flush()) return;
    runs_.push_back(Run{offset, static_cast<int64_t>(buffer_.size())});
    buffer_.clear();
  }
  bool Flush() {
    const int64_t n = file_->Written();
    if (!file_->WriteAt(end_)) {
      failed_ = true;
      return false;
    }
    end_ += n;
    return true;
  }
  static constexpr int64_t kPiece = int64_t{64} * 1024;

  bool Fill(Reader& r) const {
    r.Ahead.clear();
    r.Next = 0;
    if (r.Left == 0) return true;
    if (!file_->ReadFrom(r.Offset)) return false;
    while (r.Left > 0 && r.Ahead.size() < kReadAhead) {
      T record;
      if (!GetRecord(*file_, record)) return false;
      r.Ahead.push_back(std::move(record));
      --r.Left;
    }
    r.Offset = file_->Offset();
    return r.Offset >= 0;
  }

  template <class F>
  bool Merged(F each) const {
    std::vector<const T*> held;
    held.reserve(buffer_.size());
    for (const T& record : buffer_) held.push_back(&record);
    const Less less;
    std::stable_sort(held.begin(), held.end(), [&less](const T* a, const T* b) { return less(*a, *b); });
    std::vector<Reader> readers(runs_.size());
    for (size_t i = 0; i < runs_.size(); ++i) {
      readers[i].Offset = runs_[i].Offset;
      readers[i].Left = runs_[i].Count;
      if (!Fill(readers[i])) return ScratchUnreadable(*file_);
    }
    size_t nextHeld = 0;
    for (;;) {
      // the least head; of equal ones the earliest run's (the held ones came last)
      const T* least = nullptr;
      size_t from = readers.size();
      for (size_t i = 0; i < readers.size(); ++i) {
        const Reader& r = readers[i];
        if (r.Next == r.Ahead.size()) continue;
        if (!least || less(r.Ahead[r.Next], *least)) {
          least = &r.Ahead[r.Next];
          from = i;
        }
      }
      if (nextHeld < held.size() && (!least || less(*held[nextHeld], *least))) {
        each(*held[nextHeld++]);
        continue;
      }
      if (!least) return true;
      each(*least);
      Reader& r = readers[from];
      if (++r.Next == r.Ahead.size() && !Fill(r)) return ScratchUnreadable(*file_);
    }
  }

  std::string path_;
  size_t held_ = 0;
  std::vector<T> buffer_;
  size_t size_ = 0;
  std::shared_ptr<ScratchFile> file_;
  std::vector<Run> runs_;
  int64_t end_ = 0;
  bool failed_ = false, refused_ = false;
};
