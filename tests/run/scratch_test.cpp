#include "run/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "run/platform.h"

namespace fs = std::filesystem;

namespace {

// A record of a list: a key that repeats and the place it was added at.
struct Entry {
  std::string Key;
  int64_t Place = 0;
  double Value = 0;
  bool operator==(const Entry& o) const { return std::tie(Key, Place, Value) == std::tie(o.Key, o.Place, o.Value); }
};

struct ByKey {
  bool operator()(const Entry& a, const Entry& b) const { return a.Key < b.Key; }
};

void PutRecord(ScratchFile& f, const Entry& e) {
  f.PutText(e.Key);
  f.PutNumber(e.Place);
  f.PutReal(e.Value);
}

bool GetRecord(ScratchFile& f, Entry& e) { return f.GetText(e.Key) && f.GetNumber(e.Place) && f.GetReal(e.Value); }

// Records with keys of every length (none, long ones, bytes of every value)
// and many of the same key.
std::vector<Entry> Entries(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Entry> entries;
  for (int i = 0; i < n; ++i) {
    Entry e;
    const auto length = random() % 4 == 0 ? random() % 300 : random() % 3;
    for (unsigned k = 0; k < length; ++k) e.Key += static_cast<char>(random() % 256);
    e.Place = i;
    e.Value = static_cast<double>(static_cast<int32_t>(random())) / 7.0;
    entries.push_back(std::move(e));
  }
  return entries;
}

class ScratchListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir =
        fs::temp_directory_path() / ("lugscratch" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "list.tmp").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::string path;
};

template <class List>
std::vector<Entry> All(const List& list, bool* whole = nullptr) {
  std::vector<Entry> out;
  bool ok = list.ForEach([&](const Entry& e) { out.push_back(e); });
  if (whole) *whole = ok;
  else EXPECT_TRUE(ok);
  return out;
}

}  // namespace

// Whatever number is held in memory, every record comes back once: in the
// order added, or in the order of the list with records of the same key in
// the order added. The scratch file is there while records wait in it and is
// gone with the list.
TEST_F(ScratchListTest, EveryRecordComesBackInItsOrder) {
  for (int n : {0, 1, 2, 5, 700}) {
    const std::vector<Entry> entries = Entries(n, static_cast<unsigned>(n));
    std::vector<Entry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), ByKey());
    for (size_t held : {size_t{0}, size_t{1}, size_t{3}, size_t{64}, size_t{5000}}) {
      SCOPED_TRACE("records " + std::to_string(n) + ", held " + std::to_string(held));
      {
        ScratchList<Entry> list;
        ScratchList<Entry, ByKey> ordered;
        list.SetScratch(path, held);
        ordered.SetScratch(path + "2", held);
        for (const Entry& e : entries) {
          list.push_back(e);
          ordered.push_back(e);
        }
        EXPECT_EQ(entries.size(), list.size());
        EXPECT_EQ(entries.empty(), ordered.empty());
        EXPECT_EQ(entries, All(list));
        EXPECT_EQ(sorted, All(ordered));
        // read twice: the same
        EXPECT_EQ(sorted, All(ordered));
        EXPECT_EQ(entries.size() > held, fs::exists(path));
      }
      EXPECT_FALSE(fs::exists(path));
      EXPECT_FALSE(fs::exists(path + "2"));
    }
  }
}

// A copy is the state of the run before a step that starts over: when it
// takes the list's place again, what the list added since is gone, and what
// is added then comes back in its place.
TEST_F(ScratchListTest, ACopyTakesThePlaceOfTheList) {
  const std::vector<Entry> entries = Entries(40, 7);
  ScratchList<Entry> list;
  ScratchList<Entry, ByKey> ordered;
  list.SetScratch(path, 3);
  ordered.SetScratch(path + "2", 3);
  for (int i = 0; i < 10; ++i) {
    list.push_back(entries[static_cast<size_t>(i)]);
    ordered.push_back(entries[static_cast<size_t>(i)]);
  }
  const ScratchList<Entry> before = list;
  const ScratchList<Entry, ByKey> orderedBefore = ordered;
  for (int i = 10; i < 30; ++i) {
    list.push_back(entries[static_cast<size_t>(i)]);
    ordered.push_back(entries[static_cast<size_t>(i)]);
  }
  list = before;
  ordered = orderedBefore;
  for (int i = 30; i < 40; ++i) {
    list.push_back(entries[static_cast<size_t>(i)]);
    ordered.push_back(entries[static_cast<size_t>(i)]);
  }
  std::vector<Entry> expected(entries.begin(), entries.begin() + 10);
  expected.insert(expected.end(), entries.begin() + 30, entries.end());
  EXPECT_EQ(expected, All(list));
  std::stable_sort(expected.begin(), expected.end(), ByKey());
  EXPECT_EQ(expected, All(ordered));
}

// A list whose file cannot be made holds every record; a file that no longer
// holds what was written is never taken for the end of the list.
TEST_F(ScratchListTest, AFileThatCannotBeMadeOrReadBack) {
  const std::vector<Entry> entries = Entries(50, 3);
  {
    fs::create_directories(path);  // a folder takes the file's name
    ScratchList<Entry> list;
    // the hand-over names the file before each record it adds: once refused,
    // the list does not try again
    for (const Entry& e : entries) {
      list.SetScratch(path, 2);
      list.push_back(e);
      if (e.Place == 25) fs::remove_all(path);
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(entries, All(list));
  }
  for (bool ordered : {false, true}) {
    SCOPED_TRACE(ordered ? "ordered" : "in the order added");
    ScratchList<Entry> list;
    ScratchList<Entry, ByKey> sorted;
    list.SetScratch(path, 4);
    sorted.SetScratch(path, 4);
    for (const Entry& e : entries) (ordered ? sorted.push_back(e) : list.push_back(e));
    ASSERT_TRUE(fs::exists(path));
    fs::resize_file(path, fs::file_size(path) / 2);
    bool whole = true;
    const std::vector<Entry> got = ordered ? All(sorted, &whole) : All(list, &whole);
    EXPECT_FALSE(whole);
    EXPECT_LT(got.size(), entries.size());
  }
}

#ifndef _WIN32
// A file that did not take a record is known before any record is handed on.
TEST_F(ScratchListTest, AFileThatTookNotEveryRecord) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::create_symlink("/dev/full", path);
  const std::vector<Entry> entries = Entries(50, 5);
  ScratchList<Entry> list;
  list.SetScratch(path, 4);
  for (const Entry& e : entries) list.push_back(e);
  bool whole = true;
  EXPECT_TRUE(All(list, &whole).empty());
  EXPECT_FALSE(whole);
}
#endif
