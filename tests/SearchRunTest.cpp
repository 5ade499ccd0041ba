/*
 * Tests the pair comparison phase, the run's texts, the result-list columns and whole search runs.
 * Synthetic entries from the support helpers go to both ComparePairs, which splits the work over
 * threads, and ComparePairsReference, the plain loops. A CollectingSink gathers what each accepts,
 * so the two can be matched pair by pair and counter by counter. The folder tests write six PNG
 * files into a temporary folder and run a SearchRun or SearchController against a RecordingWindow.
 * CountingServices counts decoder opens through a static counter and hook, and SetUp resets both
 * before each test. Stops are injected from sink progress, from decoder opens or from appended
 * rows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>

#include "comparecore/ResultColumns.h"
#include "engine/ComparisonPhase.h"
#include "engine/NullSearchWindow.h"
#include "engine/RunTexts.h"
#include "engine/SearchRun.h"
#include "platform/Text.h"
#include "tests/support/ForwardingServices.h"
#include "tests/support/PngWriter.h"
#include "tests/support/SyntheticEntries.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::CompareSettings;
using engine::ImageEntry;
using engine::MatchPair;

// Sets only the similarity threshold and the three extra search kinds; every other field keeps the
// CompareSettings default.
CompareSettings Options(int threshold, bool rotated, bool flipped, bool negative) {
  CompareSettings settings;
  settings.m_similarity = threshold;
  settings.m_search_rotated = rotated;
  settings.m_search_flipped = flipped;
  settings.m_search_negative = negative;
  return settings;
}

// Appends each accepted batch in arrival order, so pairs keeps the order in which the phase hands
// them out; progress reports are counted and their value is ignored.
class CollectingSink : public engine::ComparisonSink {
 public:
  std::vector<MatchPair> pairs;
  int progressCalls = 0;
  void Accepted(std::span<const MatchPair> batch) override {
    pairs.insert(pairs.end(), batch.begin(), batch.end());
  }
  void Progress(int64_t) override { ++progressCalls; }
};

// The result points into entries, so that vector must outlive it and must not grow afterwards. The
// tests also subtract these addresses from the first entry's address to get indices back.
std::vector<const ImageEntry*> Pointers(const std::vector<ImageEntry>& entries) {
  std::vector<const ImageEntry*> out;
  for (const ImageEntry& e : entries) out.push_back(&e);
  return out;
}

// Entry pointers are compared too, so two pairs are equal only when they refer to the very same
// ImageEntry objects.
bool SamePair(const MatchPair& a, const MatchPair& b) {
  return a.first == b.first && a.second == b.second && a.similarity == b.similarity &&
         a.flip == b.flip && a.negative == b.negative && a.rotation == b.rotation &&
         a.aspectSimilarity == b.aspectSimilarity;
}

// The fast phase against the plain loops: the same pairs in the same order and
// the same counters, for every option combination, both modes and odd thread counts.
TEST(ComparisonPhase, FastEqualsReferenceForEveryOptionAndMode) {
  testsupport::SyntheticOptions options;
  options.count = 260;
  options.duplicateShare = 0.15;
  // A fixed seed makes the synthetic set the same on every run, so a failure can be reproduced.
  options.seed = 7;
  const auto set = testsupport::MakeSyntheticEntries(options);
  const auto entries = Pointers(set.entries);
  const std::atomic<int> noStop{0};
  for (int threshold : {90, 75}) {
    // The eight values cover every on/off mix: bit 1 is rotated, bit 2 flipped and bit 4 negative,
    // so bits = 5 searches rotated and negative copies.
    for (int bits = 0; bits < 8; ++bits) {
      const CompareSettings settings = Options(threshold, bits & 1, bits & 2, bits & 4);
      for (bool twoSets : {false, true}) {
        // In two-set mode the first 97 entries form the left set and only left-against-right pairs
        // are compared; in one-set mode the split is 0 and every pair within entries counts.
        const engine::PairSpace space{entries, twoSets, twoSets ? 97u : 0u};
        CollectingSink reference, fast;
        engine::ComparisonCounters referenceCounts, fastCounts;
        // Any kernel gives the plain loop's sums; the fastest keeps the test quick.
        ASSERT_TRUE(engine::ComparePairsReference(space, settings, noStop, reference,
                                                  referenceCounts, engine::BestSadKernel()));
        // Three threads do not divide the work evenly, which is the case most likely to reorder or
        // lose pairs.
        ASSERT_TRUE(engine::ComparePairs(space, settings, noStop, fast, fastCounts, 3));
        SCOPED_TRACE(testing::Message()
                     << "T " << threshold << " options " << bits << " two sets " << twoSets);
        // The counters are compared as a whole, so ComparisonCounters needs an equality operator
        // over all of its counts.
        EXPECT_EQ(fastCounts, referenceCounts);
        ASSERT_EQ(fast.pairs.size(), reference.pairs.size());
        for (size_t k = 0; k < fast.pairs.size(); ++k)
          EXPECT_TRUE(SamePair(fast.pairs[k], reference.pairs[k])) << "pair " << k;
        // Guards against a pass in which both sides agree only because neither found anything.
        EXPECT_GT(reference.pairs.size(), 0u);
      }
    }
  }
}

TEST(ComparisonPhase, PlantedCopiesAreFoundWithTheirMarks) {
  testsupport::SyntheticOptions options;
  options.count = 400;
  options.duplicateShare = 0.1;
  const auto set = testsupport::MakeSyntheticEntries(options);
  const auto entries = Pointers(set.entries);
  const std::atomic<int> noStop{0};
  CollectingSink sink;
  engine::ComparisonCounters counts;
  // All three extra searches are on, so every kind of planted copy can be matched and carry its
  // mark.
  ASSERT_TRUE(engine::ComparePairs({entries, false, 0}, Options(90, true, true, true), noStop, sink,
                                   counts));
  std::map<std::pair<const ImageEntry*, const ImageEntry*>, MatchPair> found;
  // Keyed by the ordered pointer pair, so the lookup below finds a copy only when it is reported
  // with the original first.
  for (const MatchPair& p : sink.pairs) found[{p.first, p.second}] = p;
  for (const auto& copy : set.copies) {
    auto it = found.find({&set.entries[copy.original], &set.entries[copy.copy]});
    ASSERT_NE(it, found.end()) << copy.original << " " << copy.copy;
    switch (copy.kind) {
      case testsupport::CopyKind::Negative:
        EXPECT_EQ(it->second.negative, 1);
        break;
      case testsupport::CopyKind::Turned180:
        EXPECT_EQ(it->second.rotation, 180);
        break;
      case testsupport::CopyKind::TurnedQuarter:
        // A quarter turn may come back as either of the two non-zero rotations, so the check only
        // requires that it is not 0.
        EXPECT_NE(it->second.rotation, 0);
        break;
      case testsupport::CopyKind::Mirrored:
        EXPECT_EQ(it->second.flip, 1);
        break;
      case testsupport::CopyKind::Similar:
        break;
    }
  }
}

// Every entry made here with the same fill has the same signature, so entries differ only in
// brightness. Brightness is set after CompleteEntry so that call cannot change it.
ImageEntry WithBrightness(int brightness, uint8_t fill) {
  ImageEntry e = engine::EmptyEntry();
  e.width = e.height = 100;
  e.signature.fill(fill);
  testsupport::CompleteEntry(e);
  e.brightness = brightness;
  return e;
}

TEST(ComparisonPhase, CountsFollowTheOptions) {
  struct Case {
    const char* name;
    std::vector<int> brightness;
    bool twoSets;
    size_t leftCount;
    CompareSettings settings;
    int64_t total, done, unnecessary;
  };
  // total is PairCount times ComparisonMultiplier; done and unnecessary are the counters both
  // loops must report. A single picture has no pair, so all three are 0.
  const std::vector<Case> cases = {
      {"one picture", {50}, false, 0, Options(90, false, false, false), 0, 0, 0},
      // 6 pairs, m = 4 x 2 x 2; all alike, so every pair is rated and matches.
      {"four with all options",
       {50, 50, 50, 50},
       false,
       0,
       Options(90, true, true, true),
       96,
       96,
       0},
      // 3 x 5 pairs; gate 1 fails everywhere, negative search off: m1 each.
      {"three against five",
       {10, 10, 10, 60, 60, 60, 60, 60},
       true,
       3,
       Options(90, false, false, false),
       15,
       15,
       15},
      // Rotation only: a pair failing gate 1 adds 4 and 4.
      {"rotation only", {10, 60}, false, 0, Options(90, true, false, false), 4, 4, 4},
      // T = 90 tolerates 3: 40/43 is rated, 40/44 is not.
      {"tolerance kept", {40, 43}, false, 0, Options(90, false, false, false), 1, 1, 0},
      {"tolerance exceeded", {40, 44}, false, 0, Options(90, false, false, false), 1, 1, 1},
  };
  const std::atomic<int> noStop{0};
  for (const Case& c : cases) {
    std::vector<ImageEntry> entries;
    // One fill for all entries, so any difference in the counters comes from brightness alone.
    for (int b : c.brightness) entries.push_back(WithBrightness(b, 100));
    const auto pointers = Pointers(entries);
    const engine::PairSpace space{pointers, c.twoSets, c.leftCount};
    // Checked from the formula alone: four entries give 6 pairs, and all three options give a
    // multiplier of 4 x 2 x 2 = 16, so 96.
    EXPECT_EQ(space.PairCount() * engine::ComparisonMultiplier(c.settings), c.total) << c.name;
    for (bool fast : {false, true}) {
      CollectingSink sink;
      engine::ComparisonCounters counts;
      // The return value is ignored because noStop is never set, so both loops run to the end.
      if (fast)
        engine::ComparePairs(space, c.settings, noStop, sink, counts, 2);
      else
        engine::ComparePairsReference(space, c.settings, noStop, sink, counts);
      EXPECT_EQ(counts.done, c.done) << c.name << (fast ? " fast" : " reference");
      EXPECT_EQ(counts.unnecessary, c.unnecessary) << c.name << (fast ? " fast" : " reference");
      for (const MatchPair& p : sink.pairs) {
        if (c.twoSets) {
          // The entries sit in one vector, so address order is index order: every pair must have
          // its first entry left of leftCount and its second at or right of it.
          EXPECT_TRUE(p.first < &entries[c.leftCount] && p.second >= &entries[c.leftCount]);
        }
      }
    }
  }
}

TEST(ComparisonPhase, StopEndsBothLoops) {
  testsupport::SyntheticOptions options;
  options.count = 300;
  const auto set = testsupport::MakeSyntheticEntries(options);
  const auto entries = Pointers(set.entries);
  // The stop is already set before either call, so both must return false without accepting a
  // pair.
  const std::atomic<int> stop{1};
  CollectingSink sink;
  engine::ComparisonCounters counts;
  EXPECT_FALSE(
      engine::ComparePairsReference({entries, false, 0}, Options(90, 0, 0, 0), stop, sink, counts));
  EXPECT_FALSE(engine::ComparePairs({entries, false, 0}, Options(90, 0, 0, 0), stop, sink, counts));
  // The same sink served both calls, so an empty list shows that neither one accepted anything.
  EXPECT_TRUE(sink.pairs.empty());
}

// A stop at seeded moments of the comparison keeps every pair of the work
// finished before it, once each and in loop order, and never a pair the
// reference rejects. With one thread the finished work is a prefix of the
// loops, so the list is exactly the reference's pairs of that prefix.
class StoppingSink : public CollectingSink {
 public:
  StoppingSink(std::atomic<int>& stop, int64_t stopAt) : stop_(stop), stopAt_(stopAt) {}
  // The stop is only requested once reported progress reaches stopAt_. Work already under way may
  // still finish, so the test judges by the finished ranges, not by stopAt_.
  void Progress(int64_t done) override {
    if (done >= stopAt_) stop_.store(1);
  }

 private:
  // Held by reference: the atomic must outlive the sink.
  std::atomic<int>& stop_;
  int64_t stopAt_;
};

TEST(ComparisonPhase, StopKeepsThePairsOfFinishedWork) {
  testsupport::SyntheticOptions options;
  options.count = 1500;
  options.duplicateShare = 0.2;
  options.seed = 5;
  const auto set = testsupport::MakeSyntheticEntries(options);
  const auto entries = Pointers(set.entries);
  const CompareSettings settings = Options(85, true, true, true);
  const engine::PairSpace space{entries, false, 0};
  const std::atomic<int> noStop{0};
  CollectingSink reference;
  engine::ComparisonCounters referenceCounts;
  // A reference run without a stop gives the full list in loop order, against which each stopped
  // run is cut down.
  ASSERT_TRUE(engine::ComparePairsReference(space, settings, noStop, reference, referenceCounts,
                                            engine::BestSadKernel()));
  // Turns a pair back into its position in loop order from the indices of its two entries, found
  // by subtracting the first entry's address.
  auto loopIndex = [&](const MatchPair& p) {
    return space.IndexOf(static_cast<size_t>(p.first - &set.entries[0]),
                         static_cast<size_t>(p.second - &set.entries[0]));
  };
  std::mt19937 random(17);
  int stopped = 0;
  for (int threads : {1, 2, 3}) {
    for (int trial = 0; trial < 8; ++trial) {
      std::atomic<int> stop{0};
      // stopAt lies in [0, done). For example, done = 1000 and a draw of 123456 give a stop at
      // 456.
      const int64_t stopAt =
          static_cast<int64_t>(random() % static_cast<uint32_t>(referenceCounts.done));
      StoppingSink sink(stop, stopAt);
      engine::ComparisonCounters counts;
      engine::ComparisonStats stats;
      // A run that ends before it notices the stop returns true and proves nothing, so it is
      // skipped and not counted.
      if (engine::ComparePairs(space, settings, stop, sink, counts, threads, &stats)) continue;
      ++stopped;
      SCOPED_TRACE(testing::Message() << threads << " threads, stop at " << stopAt);
      // Ranges are half open: an index equal to end belongs to the next piece, not this one.
      auto finished = [&](int64_t at) {
        for (const auto& range : stats.finished)
          if (at >= range.begin && at < range.end) return true;
        return false;
      };
      // The list is the reference's pairs within the finished work, in loop order.
      std::vector<MatchPair> expected;
      for (const MatchPair& p : reference.pairs)
        if (finished(loopIndex(p))) expected.push_back(p);
      ASSERT_EQ(sink.pairs.size(), expected.size());
      for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_TRUE(SamePair(sink.pairs[k], expected[k])) << k;
      // One thread works through the loops in order, so its finished work can only be a single
      // range.
      if (threads == 1) EXPECT_LE(stats.finished.size(), 1u) << "one thread finishes a prefix";
    }
  }
  // There are 3 thread counts x 8 trials = 24 tries, and at least half must really have stopped.
  EXPECT_GE(stopped, 12) << "the stops came too late to test anything";
}

// Work is dealt by pairs: no piece holds more than about 1 / (8 N) of them,
// however long the first rows are.
TEST(ComparisonPhase, PiecesStaySmallForEveryThreadCount) {
  testsupport::SyntheticOptions options;
  options.count = 700;
  const auto set = testsupport::MakeSyntheticEntries(options);
  const auto entries = Pointers(set.entries);
  const std::atomic<int> noStop{0};
  for (int threads : {1, 2, 3, 5}) {
    for (bool twoSets : {false, true}) {
      const engine::PairSpace space{entries, twoSets, twoSets ? 200u : 0u};
      CollectingSink sink;
      engine::ComparisonCounters counts;
      engine::ComparisonStats stats;
      ASSERT_TRUE(engine::ComparePairs(space, Options(90, false, false, false), noStop, sink,
                                       counts, threads, &stats));
      // Integer division: with 700 entries in one set there are 244650 pairs, so with 5 threads no
      // piece may exceed 244650 / 40 = 6116.
      EXPECT_LE(stats.largestPiece, space.PairCount() / (8 * threads)) << threads;
      // Without a stop, the finished work must merge into one range that covers every pair.
      ASSERT_EQ(stats.finished.size(), 1u);
      EXPECT_EQ(stats.finished[0].begin, 0);
      EXPECT_EQ(stats.finished[0].end, space.PairCount());
      EXPECT_GE(stats.pieces, 8 * threads);
    }
  }
}

TEST(RunTexts, TimesAndReplacements) {
  // Remaining time is elapsed x (1 - f) / f. Half done after 60000 leaves 60000, shown as 01:00,
  // and a quarter done after 10000 leaves 30000, shown as 00:30.
  EXPECT_EQ(engine::RemainingTimeText(0.5, 60000), L"01:00");
  EXPECT_EQ(engine::RemainingTimeText(0.25, 10000), L"00:30");
  // With nothing done there is no estimate, so dashes are shown instead of dividing by zero.
  EXPECT_EQ(engine::RemainingTimeText(0, 5000), L"--:--");
  EXPECT_EQ(engine::RemainingTimeText(1, 5000), L"00:00");
  // DurationText takes seconds: 75.25 is 1 minute, 15 seconds and 250 milliseconds.
  EXPECT_EQ(engine::DurationText(75.25), L"01:15.250");
  EXPECT_EQ(engine::DurationText(0), L"00:00.000");
  // Zero elapsed time gives a rate of 0 rather than a division by zero.
  EXPECT_EQ(engine::PerSecond(10, 0), 0.0);
  std::wstring text = L"1 / sec // 2 / sec // Time";
  // The replacement contains the pattern itself. The result shows that the search resumes after
  // each inserted text, so nothing is replaced twice and the loop ends.
  engine::ReplaceAll(text, L"/ sec", L"per sec / sec");
  EXPECT_EQ(text, L"1 per sec / sec // 2 per sec / sec // Time");
}

TEST(RunTexts, BusyProgressFollowsItsGenerator) {
  // The process-wide state starts at 5323; each step is x * 8253729 + 2396403.
  uint32_t x = 5323;
  x = x * 8253729u + 2396403u;
  // The position is the top 8 bits of the wrapped 32-bit state, so it lies in 0..255. The check
  // holds only if nothing else in the process has called NextPosition before.
  EXPECT_EQ(engine::BusyProgress::NextPosition(), static_cast<int>(x >> 24));
  x = x * 8253729u + 2396403u;
  EXPECT_EQ(engine::BusyProgress::NextPosition(), static_cast<int>(x >> 24));
}

TEST(ResultColumns, CellTextsAndOrder) {
  ImageEntry left = WithBrightness(57, 10), right = WithBrightness(3, 200);
  left.SetPath(L"C:\\pics\\A.jpg");
  right.SetPath(L"c:\\pics\\b.jpg");
  left.width = 640, left.height = 480, left.fileSize = 1536;
  right.width = 100, right.height = 200, right.fileSize = 999;
  // 1536 bytes show as 1.5 KB, while 999 stays in bytes.
  const MatchPair pair{&left, &right, 100, 2, 1, 270, 97};
  // Puts the id in angle brackets, so a test can see which text id a cell or title used.
  const engine::TextLookup texts = [](int id) { return L"<" + std::to_wstring(id) + L">"; };
  // Thirteen entries, one per column, so kColumnCount must not exceed 13 or the loop reads past
  // the array.
  const wchar_t* expected[] = {L"C:\\pics\\A.jpg", L"c:\\pics\\b.jpg", L"100 %",    L"97.00 %",
                               L"640 x 480",       L"100 x 200",       L"57 %",     L"3 %",
                               L"270 \u00b0",      L"<300203>",        L"<300201>", L"1.5 KB",
                               L"999 Byte"};
  for (int column = 0; column < comparewindow::kColumnCount; ++column)
    EXPECT_EQ(comparewindow::CellText(pair, column, texts), expected[column]) << column;
  EXPECT_EQ(comparewindow::ColumnTitle(0, texts), L"<2006> (1)");
  EXPECT_EQ(comparewindow::ColumnTitle(3, texts), L"Ratio %");

  const MatchPair lower{&right, &left, 90, 0, 0, 0, 90};
  // Column 2 gives 1 for 100 against 90 ascending and 0 the other way round, not a negative
  // number; with descending, 90 against 100 gives 1.
  EXPECT_EQ(comparewindow::CompareRows(pair, lower, 2, false), 1);
  EXPECT_EQ(comparewindow::CompareRows(lower, pair, 2, false), 0);
  EXPECT_EQ(comparewindow::CompareRows(lower, pair, 2, true), 1);
  // Rotation, mirror kind and negative sort the other way round.
  EXPECT_EQ(comparewindow::CompareRows(lower, pair, 8, false), 1);
  EXPECT_LT(comparewindow::CompareRows(pair, lower, 0, false), 0);  // "c:\pics\a" < "c:\pics\b"
  // Column 13 is one past the thirteen cell columns; a row compared with itself still gives 0.
  EXPECT_EQ(comparewindow::CompareRows(pair, pair, 13, false), 0);
}

// A window that records what the run asks of it.
class RecordingWindow : public engine::NullSearchWindow {
 public:
  std::wstring right, left;
  std::vector<std::wstring> warnings;
  // Keeps the addresses handed in, not copies of the pairs.
  std::vector<const MatchPair*> rows;
  // Indexed by the integer value of TextLine, so its values must lie in 0..2.
  std::wstring lines[3];
  int deletes = 0, sorts = 0;
  // Starts true, so a test can see whether a run left redraw switched off.
  bool redraw = true;
  std::vector<bool> runningStates;
  std::function<void(engine::TextLine, const std::wstring&)> onLine;
  std::function<void()> onRow;
  // The worker thread calls SetRunning too, so runningStates is guarded, and the tests lock before
  // they read it.
  std::mutex mutex;

  std::wstring PathBoxText(engine::PathBox box) override {
    return box == engine::PathBox::Left ? left : right;
  }
  void FieldWarning(engine::PathBox, const std::wstring& message) override {
    warnings.push_back(message);
  }
  void SetLine(engine::TextLine line, const std::wstring& text) override {
    lines[static_cast<int>(line)] = text;
    if (onLine) onLine(line, text);
  }
  void DeleteAllRows() override {
    ++deletes;
    rows.clear();
  }
  void AppendRow(const MatchPair& pair) override {
    rows.push_back(&pair);
    if (onRow) onRow();
  }
  void SetListRedraw(bool on) override { redraw = on; }
  // Every sort a run asks for must be by column 2, descending.
  void SortBy(int column, bool descending) override {
    EXPECT_EQ(column, 2);
    EXPECT_TRUE(descending);
    ++sorts;
  }
  void SetRunning(bool running) override {
    std::lock_guard lock(mutex);
    runningStates.push_back(running);
  }
};

// Picture services that count how many files they decode and can ask for a stop.
class CountingServices : public testsupport::ForwardingServices {
 public:
  // Static, so the instances the factory makes, one per call, share one count; SetUp and some
  // tests reset it.
  static inline std::atomic<int> opened{0};
  static inline std::function<void()> onOpen;
  // The hook runs before the real open, so a test can block or stop the run while a decode is
  // still to come.
  std::unique_ptr<engine::PictureFile> Open(const std::wstring& path) override {
    ++opened;
    if (onOpen) onOpen();
    return real_.Open(path);
  }
};

class SearchRunFolder : public testing::Test {
 protected:
  testsupport::TempFolder folder_;
  engine::FingerprintCache cache_;
  RecordingWindow window_;
  const engine::TextLookup texts_ = [](int id) { return L"<" + std::to_wstring(id) + L">"; };

  // The six files are 200..250 wide, and files i and i + 1 for even i share a pattern seed, giving
  // three near-copy pairs: p0/p1, p2/p3 and p4/p5.
  void SetUp() override {
    CountingServices::opened = 0;
    CountingServices::onOpen = nullptr;
    for (int i = 0; i < 6; ++i) {
      const int seed = i / 2;  // pairs of near copies
      const int w = 200 + 10 * i;
      testsupport::WritePng(folder_ / (L"p" + std::to_wstring(i) + L".png"), w, 150,
                            [&](int x, int y) { return testsupport::Pattern(x, y, w, 150, seed); });
    }
    // Only the right box names the folder; the left box stays empty.
    window_.right = folder_.path();
  }

  // Every run gets a factory that makes fresh CountingServices, while cache_ is shared by all runs
  // in a test.
  std::unique_ptr<engine::SearchRun> MakeRun(
      engine::SearchSpeed speed = engine::SearchSpeed::AllCores) {
    return std::make_unique<engine::SearchRun>(
        window_, cache_, texts_, [] { return std::make_unique<CountingServices>(); }, speed);
  }
};

TEST_F(SearchRunFolder, FindsTheNearCopiesAndWritesTheSummary) {
  auto run = MakeRun();
  run->RunSearch(CompareSettings{});
  ASSERT_TRUE(run->completed());
  EXPECT_EQ(run->entries().size(), 6u);
  // 6 pictures in one set give 6 x 5 / 2 = 15 comparisons with the default settings.
  EXPECT_EQ(run->totalComparisons(), 15);
  EXPECT_EQ(run->done(), 15);
  EXPECT_EQ(window_.rows.size(), 3u);
  EXPECT_EQ(run->found(), 3);
  EXPECT_TRUE(window_.redraw);
  EXPECT_EQ(window_.sorts, 1);
  EXPECT_NE(window_.lines[0].find(L"<300102>: 3 / <300333>: 15 / <300335>: "), std::wstring::npos)
      << platform::ToUtf8(window_.lines[0]);
  EXPECT_EQ(window_.lines[2].rfind(L"<300337> 3, <300334> ", 0), 0u)
      << platform::ToUtf8(window_.lines[2]);
  EXPECT_EQ(window_.lines[1].rfind(L"<300330>:6  ", 0), 0u) << platform::ToUtf8(window_.lines[1]);

  // A second run over the unchanged folder decodes nothing.
  const int openedFirst = CountingServices::opened;
  auto again = MakeRun();
  again->RunSearch(CompareSettings{});
  EXPECT_EQ(window_.rows.size(), 3u);
  // Collection still asks the decoder whether each file is a picture; fingerprints come from the
  // cache.
  EXPECT_EQ(CountingServices::opened - openedFirst, 6);
}

TEST_F(SearchRunFolder, SameResultsAsTheReferenceLoops) {
  auto fast = MakeRun();
  CompareSettings settings = Options(80, true, true, true);
  fast->RunSearch(settings);
  const std::vector<const MatchPair*> fastRows = window_.rows;
  // A fresh cache makes the reference run decode the files with the system services instead of
  // reusing the first run's fingerprints.
  engine::FingerprintCache freshCache;
  engine::SearchRun reference(window_, freshCache, texts_, engine::MakeSystemPictureServices,
                              engine::SearchSpeed::ReferenceLoops);
  reference.RunSearch(settings);
  ASSERT_EQ(window_.rows.size(), fastRows.size());
  EXPECT_EQ(reference.done(), fast->done());
  EXPECT_EQ(reference.unnecessary(), fast->unnecessary());
  // The two runs own different entries, so rows are matched by path, not by pointer.
  for (size_t k = 0; k < fastRows.size(); ++k)
    EXPECT_EQ(window_.rows[k]->first->Path(), fastRows[k]->first->Path());
}

TEST_F(SearchRunFolder, BadPathWarnsAndRunsNothing) {
  window_.right = folder_ / L"missing";
  auto run = MakeRun();
  run->RunSearch(CompareSettings{});
  EXPECT_FALSE(run->completed());
  ASSERT_EQ(window_.warnings.size(), 1u);
  EXPECT_EQ(window_.lines[0], L"<300340>");
  // A path that fails the check stops the run before any file is opened.
  EXPECT_EQ(CountingServices::opened, 0);
}

TEST_F(SearchRunFolder, EmptyFolderWarnsOnTheRightBox) {
  window_.right = folder_.MakeFolder(L"empty");
  auto run = MakeRun();
  run->RunSearch(CompareSettings{});
  EXPECT_FALSE(run->completed());
  ASSERT_EQ(window_.warnings.size(), 1u);
  EXPECT_EQ(window_.warnings[0], L"<300339>");
  EXPECT_EQ(window_.lines[0], L"<300339>");
}

TEST_F(SearchRunFolder, StopInEachPhaseKeepsRowsAndWritesNoSummary) {
  struct Case {
    const char* name;
    int stopAtOpen;  // the n-th decoder open asks for the stop; 0: none
    bool stopAtFirstRow;
  };
  // Collection opens each of the six files once, so open 2 falls in collection and open 8 falls
  // after it, in the fingerprint phase.
  for (const Case& c : {Case{"collection", 2, false}, Case{"fingerprints", 8, false},
                        Case{"comparisons", 0, true}}) {
    SCOPED_TRACE(c.name);
    // The cache is cleared so that every case decodes again and the fingerprint phase really opens
    // files.
    cache_.clear();
    CountingServices::opened = 0;
    auto run = MakeRun(engine::SearchSpeed::ReferenceLoops);
    // A raw pointer for the hooks; run stays alive through RunSearch.
    engine::SearchRun* active = run.get();
    CountingServices::onOpen = [&] {
      if (c.stopAtOpen && CountingServices::opened == c.stopAtOpen) active->RequestStop();
    };
    window_.onRow = [&] {
      if (c.stopAtFirstRow) active->RequestStop();
    };
    window_.sorts = 0;
    window_.lines[2].clear();
    run->RunSearch(CompareSettings{});
    EXPECT_FALSE(run->completed());
    EXPECT_EQ(window_.sorts, 0);
    EXPECT_TRUE(window_.redraw);
    EXPECT_EQ(window_.lines[2].find(L"<300337>"), std::wstring::npos);
    if (c.stopAtFirstRow) {
      EXPECT_EQ(window_.rows.size(), 1u);
    }
    // The hook refers to this iteration's c and active, so it is cleared before they go out of
    // scope.
    window_.onRow = nullptr;
  }
  CountingServices::onOpen = nullptr;
}

TEST_F(SearchRunFolder, ControllerRunsOneSearchAtATime) {
  // The first decode waits until the test has pressed the button twice more.
  std::mutex gate;
  gate.lock();
  std::atomic<bool> waited{false};
  CountingServices::onOpen = [&] {
    // exchange lets only the first open wait; every later open passes straight through.
    if (!waited.exchange(true)) {
      gate.lock();
      gate.unlock();
    }
  };
  {
    engine::SearchController controller(window_, cache_, texts_,
                                        [] { return std::make_unique<CountingServices>(); });
    controller.OnStartStop(CompareSettings{});  // start
    EXPECT_TRUE(controller.running());
    controller.OnStartStop(CompareSettings{});  // stop: the worker is still busy
    EXPECT_FALSE(controller.running());
    // This start has to wait for the stopped run to end, which cannot happen before the gate
    // opens.
    controller.OnStartStop(CompareSettings{});  // start again: waits for the stopped run
    EXPECT_TRUE(controller.running());
    gate.unlock();
    controller.Join();
    EXPECT_FALSE(controller.running());
    ASSERT_NE(controller.lastRun(), nullptr);
    EXPECT_TRUE(controller.lastRun()->completed());
  }
  CountingServices::onOpen = nullptr;
  // The rows left are those of the second, completed run.
  EXPECT_EQ(window_.rows.size(), 3u);
  // One idle state at the very end, and runs never overlapped.
  std::lock_guard lock(window_.mutex);
  ASSERT_FALSE(window_.runningStates.empty());
  EXPECT_FALSE(window_.runningStates.back());
}

// The window's thread presses Start while the ended run's worker waits for
// that thread to set the window idle: the press must neither wait for the
// worker (a deadlock in the program) nor get lost.
TEST_F(SearchRunFolder, StartPressedWhileTheWindowIsSetIdleRunsOnceMore) {
  struct IdleHookWindow : RecordingWindow {
    std::function<void()> onFirstIdle;
    void SetRunning(bool running) override {
      RecordingWindow::SetRunning(running);
      // The hook is taken out with exchange before it is called, so it runs once only, even if
      // SetRunning is entered again from inside it.
      if (!running && onFirstIdle) std::exchange(onFirstIdle, nullptr)();
    }
  };
  IdleHookWindow window;
  window.right = folder_.path();
  bool pressReturned = false;
  {
    engine::SearchController controller(window, cache_, texts_);
    std::promise<void> hookRan;
    std::future<void> press;
    window.onFirstIdle = [&] {
      // Pressed on another thread, as the window's own thread would press it while the worker
      // waits here.
      press = std::async(std::launch::async, [&] { controller.OnStartStop(CompareSettings{}); });
      // Kept outside, so a press that hangs lets this worker go on after the limit.
      pressReturned = press.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
      hookRan.set_value();
    };
    controller.OnStartStop(CompareSettings{});
    hookRan.get_future().wait();
    // The press must be finished before Join, or the second run might not have been started yet.
    press.wait();
    controller.Join();
    EXPECT_FALSE(controller.running());
    EXPECT_FALSE(controller.WorkerActive());
  }
  EXPECT_TRUE(pressReturned);
  EXPECT_EQ(window.sorts, 2) << "the second start ran to its end";
  std::lock_guard lock(window.mutex);
  // The worker sets the window running again after its idle request, which
  // the window may have carried out after the press.
  EXPECT_EQ(window.runningStates, (std::vector<bool>{true, false, true, true, false}));
}

// A failure while the worker sets the window idle ends the worker like any
// other end: nothing unwinds out of the thread, and a window that waits for it
// to close is not kept waiting.
TEST_F(SearchRunFolder, FailureWhileSettingTheWindowIdleEndsTheWorker) {
  struct FailingIdleWindow : RecordingWindow {
    std::atomic<bool> worker{false};
    // Label changes throw only after the worker's first request, so the press on the test thread
    // still succeeds.
    void SetStartStopLabel(const std::wstring& text) override {
      if (worker) throw std::runtime_error("no window");
      RecordingWindow::SetStartStopLabel(text);
    }
    void DeleteAllRows() override {
      worker = true;  // the worker's first request
      RecordingWindow::DeleteAllRows();
    }
  };
  FailingIdleWindow window;
  window.right = folder_.path();
  engine::SearchController controller(window, cache_, texts_);
  controller.OnStartStop(CompareSettings{});
  controller.Join();
  EXPECT_FALSE(controller.WorkerActive());
  EXPECT_FALSE(controller.running());
  std::lock_guard lock(window.mutex);
  EXPECT_EQ(window.runningStates, (std::vector<bool>{true, false})) << "set idle after all";
}

}  // namespace
