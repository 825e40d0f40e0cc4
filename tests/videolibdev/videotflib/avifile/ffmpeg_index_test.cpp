/*
 * Checks the key-frame index of the FFmpeg source: the table of index modes, how index file paths
 * come from templates, the in-memory index that FFmpegMemIndex builds from packets, and the byte
 * layout of index files. readIndexIndependently decodes written bytes with its own fixed offsets,
 * so both indexFileBytes and parseIndexFile are checked against the layout and not only against
 * each other. The VideoIndex tests open test videos through openIndexed. They judge whether an
 * index was built, loaded, rebuilt or dropped from the notes a RecordingListener records, and from
 * whether every frame is still reached by number.
 */
#include "avifile/ffmpeg_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "avifile/avi_system.h"
#include "avifile/ffmpeg.h"
#include "avifile/ffmpeg_reader.h"
#include "ffmpeg_test_util.h"
#include "support/recording_listener.h"
#include "support/temp_folder.h"
#include "support/test_video.h"

namespace {

using vixo_test::readShown;
using vixo_test::RecordingListener;
using vixo_test::TestVideos;

// --- an independent reader of index files, after the documented layout

struct FileHeader {
  // Header fields in file order, at byte offsets 0 (ten bytes kept whole), 10, 18, 22, 26 and 30,
  // for a 34-byte header.
  std::string magic;
  int64_t time;
  // checksum is the XOR of the record words; check is derived from the other header fields as
  // expectedCheck computes it.
  int32_t keyCount, positionCount, checksum, check;
};

// Reads sizeof(T) bytes at offset at as a little-endian value, low byte first, whatever the host
// order. For example, bytes 01 02 00 00 read as int32_t give 0x0201 = 513. Each byte passes
// through uint8_t so a char above 0x7f is not sign-extended into the higher bits. The caller must
// keep at + sizeof(T) within b.
template <class T>
T le(const std::string& b, size_t at) {
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{static_cast<uint8_t>(b[at + i])} << (8 * i);
  return static_cast<T>(v);
}

// Returns the whole file as raw bytes. A missing file gives an empty string, which
// readIndexIndependently then reports as shorter than a header.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One decoded file: the header, the records in file order, and the XOR recomputed from the bytes
// for comparison with the header's checksum.
struct IndexFile {
  FileHeader header;
  std::vector<KeyRecord> keys;
  std::vector<PositionRecord> positions;
  uint32_t recordXor = 0;  // of every 32-bit word after the header
};

// Decodes by fixed offsets: 34 header bytes, then keyCount records of 44 bytes, then positionCount
// records of 12 bytes. A wrong total length is reported, but decoding goes on as far as whole
// records fit, so a failing test still shows which fields differ.
IndexFile readIndexIndependently(const std::string& b) {
  IndexFile f;
  EXPECT_GE(b.size(), 34u);
  // Shorter than a header: one failure is recorded, and an empty result is returned instead of
  // reading past the end.
  if (b.size() < 34) return f;
  f.header = {b.substr(0, 10),    le<int64_t>(b, 10), le<int32_t>(b, 18),
              le<int32_t>(b, 22), le<int32_t>(b, 26), le<int32_t>(b, 30)};
  // For example, 3 keys and 2 positions give 34 + 3 * 44 + 2 * 12 = 190 bytes.
  EXPECT_EQ(b.size(), 34u + 44u * f.header.keyCount + 12u * f.header.positionCount);
  size_t at = 34;
  for (int i = 0; i < f.header.keyCount && at + 44 <= b.size(); ++i, at += 44) {
    // Key record fields at offsets 0, 4, 12, 20, 24, 32 and 40, in the member order that
    // KeyRecord's brace initialisation follows.
    f.keys.push_back({le<int32_t>(b, at), le<int64_t>(b, at + 4), le<int64_t>(b, at + 12),
                      le<int32_t>(b, at + 20), le<int64_t>(b, at + 24), le<int64_t>(b, at + 32),
                      le<int32_t>(b, at + 40)});
  }
  // Position records: an 8-byte position, then a 4-byte frame.
  for (int i = 0; i < f.header.positionCount && at + 12 <= b.size(); ++i, at += 12)
    f.positions.push_back({le<int64_t>(b, at), le<int32_t>(b, at + 8)});
  // Record sizes 44 and 12 are both multiples of 4, so the words from byte 34 cover the records
  // exactly. Stray bytes after the last whole word are not included.
  for (size_t w = 34; w + 4 <= b.size(); w += 4) f.recordXor ^= le<uint32_t>(b, w);
  return f;
}

// Weighted sum of the header fields in 32-bit unsigned arithmetic that wraps on overflow. Every
// weight is odd, so changing any single field, including either half of the time, always changes
// the check modulo 2^32.
uint32_t expectedCheck(const FileHeader& h) {
  const auto time = static_cast<uint64_t>(h.time);
  return static_cast<uint32_t>(time >> 32) * 23u + static_cast<uint32_t>(h.positionCount) * 7u +
         static_cast<uint32_t>(h.keyCount) * 13u + static_cast<uint32_t>(time) * 17u +
         static_cast<uint32_t>(h.checksum) * 29u;
}

// --- modes, paths and templates

TEST(IndexModes, Table) {
  // Expected name, description, file use and build policy per mode. Any mode outside 0 to 4, here
  // 5 and -1, falls to the same unknown row.
  const struct {
    int32_t mode;
    const char* name;
    const wchar_t* description;
    bool usesFile;
    IndexBuildPolicy policy;
  } rows[] = {
      {0, "no", L"no index", false, IndexBuildPolicy::None},
      {1, "needed", L"if needed", true, IndexBuildPolicy::IfNeeded},
      {2, "forced", L"forced", true, IndexBuildPolicy::Forced},
      {3, "needed_mem", L"if needed, no file (in memory)", false, IndexBuildPolicy::IfNeeded},
      {4, "forced_mem", L"forced, no file (in memory)", false, IndexBuildPolicy::Forced},
      {5, "unknown", L"unknown", false, IndexBuildPolicy::Unknown},
      {-1, "unknown", L"unknown", false, IndexBuildPolicy::Unknown},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    const IndexModeInfo& info = indexModeInfo(row.mode);
    EXPECT_EQ(info.name, row.name);
    EXPECT_EQ(info.description, row.description);
    EXPECT_EQ(info.usesFile, row.usesFile);
    EXPECT_EQ(info.policy, row.policy);
    // IndexSettings must answer usesFile the same way as the mode table.
    EXPECT_EQ(IndexSettings{row.mode}.usesFile(), row.usesFile);
  }
}

TEST(IndexModes, IndexPaths) {
  // The default path appends .meqaidx to the video path, and a bare file name gets a ./ prefix. A
  // template's backslashes come out as slashes and unknown tokens such as $(Other) stay literal.
  // Modes without a file give an empty path.
  const struct {
    int32_t mode;
    const wchar_t* video;
    const wchar_t* pathTemplate;
    const wchar_t* expected;
  } rows[] = {
      {IndexModeNeeded, L"/clips/a.avi", nullptr, L"/clips/a.avi.meqaidx"},
      {IndexModeForced, L"a.avi", nullptr, L"./a.avi.meqaidx"},
      {IndexModeForced, L"/a.avi", nullptr, L"/a.avi.meqaidx"},
      {IndexModeForced, L"clips/a.b.avi", nullptr, L"clips/a.b.avi.meqaidx"},
      {IndexModeForced, L"/clips/a.avi", L"$(DirPath)\\idx\\$(FileBase)-$(Other).bin",
       L"/clips/idx/a-$(Other).bin"},
      // A folder named like a token is expanded inside the folder's name.
      {IndexModeForced, L"/x/$(FileName)/a.avi", nullptr, L"/x/a.avi/a.avi.meqaidx"},
      {IndexModeNo, L"/clips/a.avi", nullptr, L""},
      {IndexModeForcedMem, L"/clips/a.avi", nullptr, L""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(toUtf8(row.video));
    IndexSettings settings{row.mode};
    if (row.pathTemplate) settings.pathTemplate = row.pathTemplate;
    EXPECT_EQ(settings.indexPath(row.video), row.expected);
  }
}

TEST(IndexModes, TemplateExpansion) {
  // Variables that refer to themselves or to each other, to show that a name already being
  // expanded is left as written instead of recursing.
  const std::map<std::wstring, std::wstring> vars = {
      {L"A", L"a"},     {L"Self", L"<$(Self)>"}, {L"P", L"$(Q)"},
      {L"Q", L"$(P)q"}, {L"Nested", L"[$(A)]"},  {L"x-y_1", L"ok"},
  };
  // $(P) becomes $(Q), whose value $(P)q names P again, which stays as written, so the result is
  // $(P)q. Undefined names, empty names and names with a space stay as written. In $(a$(A)) only
  // the inner $(A) expands, and the resulting undefined $(aa) stays. An unclosed $(A is kept, and
  // in $$(A) the first $ is plain text.
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } rows[] = {
      {L"plain text", L"plain text"},
      {L"$(A)$(A)", L"aa"},
      {L"$(Nested)/$(Nested)", L"[a]/[a]"},
      {L"$(Self)", L"<$(Self)>"},
      {L"$(P)", L"$(P)q"},
      {L"$(Missing) $() $(x-y_1)", L"$(Missing) $() ok"},
      {L"$(a$(A)) $(A", L"$(aa) $(A"},
      {L"$$(A)", L"$a"},
      {L"$(A B)", L"$(A B)"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(expandPathTemplate(row.in, vars), row.out) << toUtf8(row.in);
}

// --- the index in memory

TEST(MemIndex, RecordsKeyPacketsAndTheFirstPacket) {
  // Each call of the position callback returns the next value of reads, and repeats the last value
  // once the list is used up. The index takes these values as the current read positions when it
  // picks seek positions.
  std::vector<int64_t> reads = {0, 100, 400, 400, 900, 1300, 1300};
  size_t next = 0;
  FFmpegMemIndex index([&] { return reads[std::min(next++, reads.size() - 1)]; });
  // pts, dts, flags, pos
  index.addPacket({10, 0, 0, 50});    // frame 0: not a key, recorded as the first packet
  index.addPacket({20, 10, 1, 350});  // frame 1: key
  index.addPacket({30, 20, 0, 390});  // frame 2
  index.addPacket({40, 30, 1, 800});  // frame 3: key
  index.addPacket({50, 40, 1, -1});   // frame 4: key without a position
  index.addPacket({60, 50, 1, 800});  // frame 5: key at a position already known
  ASSERT_TRUE(index.finish());
  // Five keys: frame 0 as the first packet, plus the four key packets, including the one without a
  // position and the one at a repeated position.
  ASSERT_EQ(index.keys.size(), 5u);
  const std::vector<int32_t> frames = {0, 1, 3, 4, 5};
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(index.keys[i].frame, frames[i]);
    EXPECT_EQ(index.keys[i].keyIndex, static_cast<int32_t>(i));
  }
  EXPECT_EQ(index.keys[1].pts, 20);
  EXPECT_EQ(index.keys[1].dts, 10);
  EXPECT_EQ(index.keys[1].flags, 1);
  // The seek position is the last read position at or before the packet.
  EXPECT_EQ(index.keys[1].seekPos, 100);
  EXPECT_EQ(index.keys[2].seekPos, 400);
  // Only packets with a known position not yet recorded get a position record. Frame 4 (position
  // -1) and frame 5 (800 again) are left out.
  EXPECT_EQ(index.positions, (std::vector<PositionRecord>{{50, 0}, {350, 1}, {800, 3}}));
  // packetCount counts every packet added, key or not.
  EXPECT_EQ(index.packetCount, 6);

  // A frame before the first key gives the first key record, and a frame past the last key gives
  // the last. A frame between keys gives the lower key, so frame 2 maps to key frame 1.
  const struct {
    int32_t frame;
    int32_t key;
  } lookups[] = {{-5, 0}, {0, 0}, {2, 1}, {3, 3}, {4, 4}, {100, 5}};
  for (const auto& l : lookups) EXPECT_EQ(index.keyAtOrBefore(l.frame).frame, l.key) << l.frame;
  EXPECT_EQ(index.lastKeyRecord().frame, 5);
  // frameOfPosition matches exact positions only. 351 is one byte past a record, and 10 and 5000
  // lie outside the recorded positions, so all three give -1.
  EXPECT_EQ(index.frameOfPosition(800), 3);
  EXPECT_EQ(index.frameOfPosition(50), 0);
  EXPECT_EQ(index.frameOfPosition(351), -1);
  EXPECT_EQ(index.frameOfPosition(10), -1);
  EXPECT_EQ(index.frameOfPosition(5000), -1);
  EXPECT_TRUE(index.needsBuilding());
}

// --- the index file

TEST(IndexFile, BytesFollowTheLayout) {
  // Edge values that must survive the 8-byte fields unchanged: a negative dts, an INT64_MIN pts
  // and a position of -1.
  const std::vector<KeyRecord> keys = {{0, 0, -2, 1, 48, 0, 0},
                                       {12, 6144, 6144, 1, 70000, 69000, 1},
                                       {24, INT64_MIN, 12288, 3, -1, 140000, 2}};
  const std::vector<PositionRecord> positions = {{48, 0}, {70000, 12}};
  // Both 32-bit halves of this time are nonzero, so both enter the check.
  const uint64_t time = 0x01d9'0a0b'0c0d'0e0fULL;
  const std::string bytes = indexFileBytes(time, keys, positions);
  const IndexFile f = readIndexIndependently(bytes);
  EXPECT_EQ(f.header.magic, std::string("MEQAFFIDX\0", 10));
  EXPECT_EQ(f.header.time, static_cast<int64_t>(time));
  EXPECT_EQ(f.header.keyCount, 3);
  EXPECT_EQ(f.header.positionCount, 2);  // the counts may differ
  // The header checksum must equal the XOR recomputed from the record bytes, and check must follow
  // expectedCheck.
  EXPECT_EQ(static_cast<uint32_t>(f.header.checksum), f.recordXor);
  EXPECT_EQ(static_cast<uint32_t>(f.header.check), expectedCheck(f.header));
  EXPECT_EQ(f.keys, keys);
  EXPECT_EQ(f.positions, positions);

  std::vector<KeyRecord> k;
  std::vector<PositionRecord> p;
  // Given the same video time, parseIndexFile must return exactly the records that were written.
  ASSERT_TRUE(parseIndexFile(bytes, time, k, p));
  EXPECT_EQ(k, keys);
  EXPECT_EQ(p, positions);
  EXPECT_FALSE(parseIndexFile(bytes, time + 1, k, p));  // another video time
  // A refused parse clears the output vectors; it does not leave the records of the previous
  // successful parse.
  EXPECT_TRUE(k.empty());
  // No records at all: a checksum of 0.
  const std::string empty = indexFileBytes(time, {}, {});
  // An empty index is exactly the header, and the parser still accepts it.
  EXPECT_EQ(empty.size(), 34u);
  EXPECT_EQ(readIndexIndependently(empty).header.checksum, 0);
  EXPECT_TRUE(parseIndexFile(empty, time, k, p));
}

// Every single changed byte, every cut and counts beyond the file's length are refused.
TEST(IndexFile, DamagedFilesAreRefused) {
  // Two keys and two positions give 34 + 88 + 24 = 146 bytes.
  const std::vector<KeyRecord> keys = {{0, 0, 0, 1, 48, 0, 0}, {12, 512, 512, 1, 900, 800, 1}};
  const std::vector<PositionRecord> positions = {{48, 0}, {900, 12}};
  const uint64_t time = 132'000'000'000'000'000ULL;
  const std::string good = indexFileBytes(time, keys, positions);
  std::vector<KeyRecord> k;
  std::vector<PositionRecord> p;
  // Each byte is flipped with three masks: the lowest bit, the highest bit and all bits. Every
  // variant must be refused, whether the byte lies in the magic, the time, a count, the checksum,
  // the check or a record.
  for (size_t at = 0; at < good.size(); ++at) {
    for (uint8_t flip : {0x01, 0x80, 0xff}) {
      std::string bad = good;
      bad[at] = static_cast<char>(bad[at] ^ flip);
      EXPECT_FALSE(parseIndexFile(bad, time, k, p)) << at << " " << int(flip);
    }
  }
  // Every proper prefix, from zero bytes up to one byte short.
  for (size_t len = 0; len < good.size(); ++len)
    EXPECT_FALSE(parseIndexFile(good.substr(0, len), time, k, p)) << len;
  // Four appended zero bytes leave the XOR of words unchanged, so only the length check against
  // the counts can refuse this file.
  EXPECT_FALSE(parseIndexFile(good + std::string(4, '\0'), time, k, p));

  // Huge counts with a matching check: refused by the length, nothing allocated for them.
  std::string huge = indexFileBytes(time, {}, {});
  // keyCount becomes 0x7fffffff, written little-endian as ff ff ff 7f at bytes 18 to 21.
  // positionCount and checksum stay 0.
  huge[18] = huge[19] = huge[20] = '\xff';
  huge[21] = '\x7f';
  // The check is recomputed for those fields, so the header alone looks consistent. The counts
  // would need 34 + 44 * 0x7fffffff bytes, far beyond the 34 present.
  const uint32_t hugeCheck = static_cast<uint32_t>(time >> 32) * 23u + 0x7fffffffu * 13u +
                             static_cast<uint32_t>(time) * 17u;
  // The check is written little-endian at bytes 30 to 33.
  for (int i = 0; i < 4; ++i) huge[30 + i] = static_cast<char>(hugeCheck >> (8 * i));
  EXPECT_FALSE(parseIndexFile(huge, time, k, p));

  // Records out of order, with a valid checksum and check: refused.
  std::vector<KeyRecord> swapped = {keys[1], keys[0]};
  // Key indexes are renumbered so that only the frame order is wrong. indexFileBytes recomputes
  // checksum and check, so the parser must refuse the file on order alone.
  swapped[0].keyIndex = 0;
  swapped[1].keyIndex = 1;
  EXPECT_FALSE(parseIndexFile(indexFileBytes(time, swapped, positions), time, k, p));
  EXPECT_FALSE(
      parseIndexFile(indexFileBytes(time, keys, {positions[1], positions[0]}), time, k, p));
}

// --- the index of an opened video

struct IndexedOpen {
  // openIndexed keeps this struct on the heap because the source holds the address of listener.
  // Moving the struct would leave the source pointing at the old listener.
  std::unique_ptr<tfFFmpegSource> source;
  RecordingListener listener;
  // Result of open; -1 until open has run.
  int32_t rc = -1;
};

// Opens path with the given index mode, probing when frameAccurate is set, and with an optional
// index path template.
std::unique_ptr<IndexedOpen> openIndexed(const std::string& path, int32_t mode,
                                         bool frameAccurate = true,
                                         const wchar_t* pathTemplate = nullptr) {
  auto o = std::make_unique<IndexedOpen>();
  o->source = std::make_unique<tfFFmpegSource>();
  // The listener is set before open so that notes sent while opening are recorded.
  o->source->setListener(&o->listener);
  o->source->requestedHint = 1;
  FFmpegSourceParams params = vixo_test::paramsFor(path);
  params.frameAccurate = frameAccurate;
  params.indexSettings.mode = mode;
  if (pathTemplate) params.indexSettings.pathTemplate = pathTemplate;
  o->rc = o->source->open(params);
  return o;
}

// Collects the index notes, which are the records with code -1, each as the kind number, a space
// and the text.
std::vector<std::wstring> indexNotes(const RecordingListener& l) {
  std::vector<std::wstring> out;
  for (const MessageRecord& r : l.records) {
    if (r.code == -1) out.push_back(std::to_wstring(r.kind) + L" " + r.text);
  }
  return out;
}

// The rows run in order on the same video folder. The IndexModeNeeded row writes the mkv index
// file, and the two Forced rows after it load that file. Reordering the rows changes which notes
// are expected.
TEST(VideoIndex, WhenAnIndexIsMadeAndWhatTheListenerHears) {
  TestVideos videos;
  const std::string mkv = videos.path("ffv1.mkv"), mp4 = videos.path("h264.mp4");
  const std::wstring mkvIndex = fromUtf8(mkv) + L".meqaidx";
  const struct {
    std::string path;
    int32_t mode;
    bool accurate;
    bool indexed;
    std::vector<std::wstring> notes;
  } rows[] = {
      // The MP4 container lists every frame: "needed" makes no index.
      {mp4, IndexModeNeeded, true, false, {}},
      {mp4, IndexModeNeededMem, true, false, {}},
      {mp4, IndexModeForcedMem, true, true, {L"3842 Building index in mem..."}},
      {mkv, IndexModeNo, true, false, {}},
      {mkv, IndexModeNeededMem, false, false, {}},
      {mkv, IndexModeNeededMem, true, true, {L"3842 Building index in mem..."}},
      {mkv, IndexModeForcedMem, true, true, {L"3842 Building index in mem..."}},
      {mkv,
       IndexModeNeeded,
       true,
       true,
       {L"3842 Use index file: " + mkvIndex, L"3842 Building index..."}},
      // The file is there now: loaded, not built.
      {mkv, IndexModeForced, true, true, {L"3842 Use index file: " + mkvIndex}},
      {mkv, IndexModeForced, false, true, {L"3842 Use index file: " + mkvIndex}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path + " mode " + std::to_string(row.mode) + (row.accurate ? " acc" : ""));
    auto o = openIndexed(row.path, row.mode, row.accurate);
    ASSERT_EQ(o->rc, 0);
    EXPECT_EQ(o->source->reader->indexUsable(), row.indexed);
    EXPECT_EQ(indexNotes(o->listener), row.notes);
    for (const MessageRecord& r : o->listener.records) {
      // Notes that name the index file carry the file's full path in their details.
      if (r.text.rfind(L"Use index file: ", 0) == 0) {
        EXPECT_EQ(r.details, mkvIndex);
      }
    }
  }
}

// The index file holds every key packet of the video, as the layout says.
TEST(VideoIndex, FileHoldsTheKeyPacketsOfTheVideo) {
  TestVideos videos;
  const struct {
    const char* name;
    std::vector<int32_t> keyFrames;
  } rows[] = {
      {"h264.mp4", {0, 12, 24, 36}},
      {"ffv1.mkv", {}},  // every frame
      {"yuv422p10.mkv", {0, 5, 10, 15}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = videos.path(row.name);
    auto o = openIndexed(path, IndexModeForced);
    ASSERT_EQ(o->rc, 0);
    const IndexFile f = readIndexIndependently(fileBytes(path + ".meqaidx"));
    EXPECT_EQ(f.header.magic, std::string("MEQAFFIDX\0", 10));
    // The header time is the video's write time as getFileWriteTime reports it. A later open
    // compares the two, as StaleOrDamagedFilesAreRebuiltAsNew shows.
    EXPECT_EQ(static_cast<uint64_t>(f.header.time), getFileWriteTime(fromUtf8(path)));
    EXPECT_EQ(static_cast<uint32_t>(f.header.checksum), f.recordXor);
    EXPECT_EQ(static_cast<uint32_t>(f.header.check), expectedCheck(f.header));
    std::vector<int32_t> frames;
    for (size_t i = 0; i < f.keys.size(); ++i) {
      frames.push_back(f.keys[i].frame);
      EXPECT_EQ(f.keys[i].keyIndex, static_cast<int32_t>(i));
      // Every record is a key packet (flag bit 0 set) whose seek position lies at or before its
      // own byte position.
      EXPECT_TRUE(f.keys[i].flags & 1);
      EXPECT_GE(f.keys[i].pos, f.keys[i].seekPos);
    }
    std::vector<int32_t> expected = row.keyFrames;
    // An empty list means every frame is a key frame, so frames 0 up to the spec's count are
    // expected.
    if (expected.empty())
      for (int n = 0; n < TestVideos::spec(row.name).frames; ++n) expected.push_back(n);
    EXPECT_EQ(frames, expected);
    // One position record per key packet, in ascending order.
    ASSERT_EQ(f.positions.size(), f.keys.size());
    for (size_t i = 0; i < f.positions.size(); ++i) {
      EXPECT_EQ(f.positions[i].pos, f.keys[i].pos);
      EXPECT_EQ(f.positions[i].frame, f.keys[i].frame);
      if (i > 0) {
        EXPECT_GT(f.positions[i].pos, f.positions[i - 1].pos);
      }
    }
    // Nothing but the index beside the video: no temporary file left.
    for (const auto& entry : std::filesystem::directory_iterator(videos.folder()))
      EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST(VideoIndex, StaleOrDamagedFilesAreRebuiltAsNew) {
  TestVideos videos;
  const std::string path = videos.path("h264.mp4");
  const std::string indexPath = path + ".meqaidx";
  // Builds from nothing: removes any index, opens in forced mode and returns the bytes written.
  auto fresh = [&] {
    std::filesystem::remove(indexPath);
    EXPECT_EQ(openIndexed(path, IndexModeForced)->rc, 0);
    return fileBytes(indexPath);
  };
  // True when the open first announced the file and then built a new index: two notes, with the
  // building note second. A plain load gives only the first note.
  auto reopenRebuilds = [&] {
    auto o = openIndexed(path, IndexModeForced);
    EXPECT_EQ(o->rc, 0);
    const auto notes = indexNotes(o->listener);
    return notes.size() == 2 && notes[1] == L"3842 Building index...";
  };
  const std::string original = fresh();
  EXPECT_FALSE(reopenRebuilds());

  // Touching the video.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 5'000'000}};
  // The access time is left as it is and the modification time is set to a fixed instant, so the
  // video's write time no longer matches the index header.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_TRUE(reopenRebuilds());
  const std::string touched = fileBytes(indexPath);
  EXPECT_NE(touched, original);
  // A file rebuilt after the touch matches a build from nothing byte for byte.
  EXPECT_EQ(touched, fresh());

  // Cut short, one byte changed, or something else altogether.
  const std::vector<std::string> damaged = {
      touched.substr(0, touched.size() - 5),
      [&] {
        std::string b = touched;
        b[b.size() / 2] ^= 0x10;
        return b;
      }(),
      std::string(touched.size(), 'x'),
  };
  for (const std::string& bytes : damaged) {
    // Each damaged version overwrites the index at its usual path.
    std::ofstream(indexPath, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_TRUE(reopenRebuilds());
    EXPECT_EQ(fileBytes(indexPath), touched);
  }
  // Without probing, a damaged file is only reported, not rebuilt.
  std::ofstream(indexPath, std::ios::binary | std::ios::trunc) << damaged[0];
  auto o = openIndexed(path, IndexModeForced, false);
  ASSERT_EQ(o->rc, 0);
  EXPECT_EQ(indexNotes(o->listener).back(), L"3842 Building index...");
  EXPECT_EQ(fileBytes(indexPath), damaged[0]);
}

// An index that holds nothing is never read: seeking falls back to time stamps.
TEST(VideoIndex, EmptyIndexesAreNotRead) {
  TestVideos videos;
  const std::string path = videos.path("ffv1.mkv");
  const std::string indexPath = path + ".meqaidx";
  // No file, no probing: the index is neither loaded nor built.
  std::filesystem::remove(indexPath);
  auto o = openIndexed(path, IndexModeNeeded, false);
  ASSERT_EQ(o->rc, 0);
  EXPECT_FALSE(o->source->reader->indexUsable());
  RawImage image = o->source->newFrame();
  // Reads out of order still land on the requested frames, by time stamps alone.
  for (int n : {25, 3, 17}) EXPECT_EQ(readShown(*o->source, image, n), n);
  // A valid file without key records.
  std::ofstream(indexPath, std::ios::binary)
      << indexFileBytes(getFileWriteTime(fromUtf8(path)), {}, {});
  o = openIndexed(path, IndexModeForced, true);
  ASSERT_EQ(o->rc, 0);
  EXPECT_EQ(indexNotes(o->listener).size(), 1u);  // loaded
  // The index is loaded but has no key records, so it is not used. The count is still 30, and
  // reads go by time stamps.
  EXPECT_FALSE(o->source->reader->indexUsable());
  EXPECT_EQ(o->source->getFrameCount(), 30);
  image = o->source->newFrame();
  for (int n : {29, 0, 21}) EXPECT_EQ(readShown(*o->source, image, n), n);
}

// AVI files are sought and counted by the chunks that their own index lists: whatever the mode,
// no key-frame index is built (which would read the whole file), loaded or written, yet a mode
// that asks for an index still counts the frames exactly, here with two empty chunks.
TEST(VideoIndex, AviFilesGetNoIndex) {
  vixo_test::TempFolder folder;
  // Frames 10 and 11 are dropped by the select filter, which gives the two empty chunks named
  // above.
  const std::string path = folder / "dropped.avi";
  ASSERT_EQ(vixo_test::writeVideoWithCommand(
                path, 64, 48, 40, "25",
                "-vf select='not(between(n\\,10\\,11))' -fps_mode passthrough -c:v mpeg4"),
            "");
  for (const int32_t mode :
       {IndexModeNeeded, IndexModeForced, IndexModeNeededMem, IndexModeForcedMem}) {
    for (const bool accurate : {true, false}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + (accurate ? " acc" : ""));
      auto o = openIndexed(path, mode, accurate);
      ASSERT_EQ(o->rc, 0);
      // There is no index object at all, not merely an unusable one.
      EXPECT_EQ(o->source->reader->index, nullptr);
      EXPECT_EQ(indexNotes(o->listener), std::vector<std::wstring>{});
      EXPECT_FALSE(std::filesystem::exists(path + ".meqaidx"));
      if (accurate) {
        EXPECT_EQ(o->source->getFrameCount(), 40);
        EXPECT_TRUE(o->source->isFrameCountExact());
      }
      RawImage image = o->source->newFrame();
      // Frames 10 and 11 hold no picture, so a request for frame 11 shows picture 9, the last one
      // before the gap. Every other frame shows its own number.
      for (int n : {39, 11, 0}) EXPECT_EQ(readShown(*o->source, image, n), n == 11 ? 9 : n);
    }
  }
}

// Key packets without byte positions cannot be recognised after a seek: such an index is not
// used, and seeks go by time stamps instead of failing.
TEST(VideoIndex, KeysWithoutPositionsAreNotUsed) {
  TestVideos videos;
  auto o = openIndexed(videos.path("h264.mp4"), IndexModeForcedMem);
  ASSERT_EQ(o->rc, 0);
  // ForcedMem on the MP4 builds an index in memory, so this reference cast finds an
  // FFmpegMemIndex.
  auto& index = dynamic_cast<FFmpegMemIndex&>(*o->source->reader->index);
  // Clearing the position records leaves key records whose packets cannot be matched by byte
  // position.
  index.positions.clear();
  EXPECT_FALSE(o->source->reader->indexUsable());
  RawImage image = o->source->newFrame();
  for (int n : {25, 2, 39, 12}) EXPECT_EQ(readShown(*o->source, image, n), n);
}

TEST(VideoIndex, UnwritableIndexFileLeavesTheOpenWithoutIndex) {
  TestVideos videos;
  const std::string path = videos.path("ffv1.mkv");
  // The template points into a folder that does not exist, so writing the index file fails.
  auto o = openIndexed(path, IndexModeForced, true, L"$(DirPath)/missing/$(FileName).idx");
  ASSERT_EQ(o->rc, 0);
  ASSERT_FALSE(o->listener.records.empty());
  const MessageRecord& last = o->listener.records.back();
  // The failure is the last message, with kind 1 and code -1, the same code the index notes use.
  EXPECT_EQ(last.kind, 1);
  EXPECT_EQ(last.text, L"Error creating index");
  EXPECT_EQ(last.code, -1);
  // The open still succeeds without an index, and reads go by time stamps.
  EXPECT_EQ(o->source->reader->index, nullptr);
  RawImage image = o->source->newFrame();
  EXPECT_EQ(readShown(*o->source, image, 11), 11);
}

// Through the index every frame is found by number, key frames and the frames between them,
// in both directions; the counts are exact, also for variable frame times.
TEST(VideoIndex, SeeksLandOnEveryFrame) {
  TestVideos videos;
  for (const char* name : {"mpeg4.avi", "h264.mp4", "ffv1.mkv", "bgr24.mkv", "yuv422p10.mkv",
                           "mjpeg.avi", "vfr.mkv"}) {
    for (int32_t mode : {IndexModeForcedMem, IndexModeForced}) {
      SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
      const int frames = TestVideos::spec(name).frames;
      auto o = openIndexed(videos.path(name), mode);
      ASSERT_EQ(o->rc, 0);
      // AVI files are sought and counted by their own index of the chunks.
      const bool avi = TestVideos::spec(name).container == "avi";
      // Every non-AVI video must end up with a usable index in both modes.
      ASSERT_EQ(o->source->reader->indexUsable(), !avi);
      EXPECT_EQ(o->source->getFrameCount(), frames);
      EXPECT_TRUE(o->source->isFrameCountExact());
      RawImage image = o->source->newFrame();
      for (int n = 0; n < frames; ++n) ASSERT_EQ(readShown(*o->source, image, n), n);
      for (int n = frames - 1; n >= 0; --n) ASSERT_EQ(readShown(*o->source, image, n), n);
      // Past the last frame and below zero, the read fails with 13, the code whose text is Seeking
      // failed.
      EXPECT_EQ(o->source->readFrame(image, frames), 13);
      EXPECT_EQ(o->source->readFrame(image, -1), 13);
    }
  }
}

}  // namespace
