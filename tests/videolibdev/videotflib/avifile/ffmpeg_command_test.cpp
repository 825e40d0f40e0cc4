// Videos written by the ffmpeg command, read through the source and held against the command's
// own decoding: the colours of every frame in the layouts and sizes users have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "avifile/ffmpeg.h"
#include "ffmpeg_test_util.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "support/test_video.h"

namespace {

using vixo_test::openSource;

// Every frame as packed B, G, R bytes equals the ffmpeg command's default conversion of the same
// frame within 2 codes a sample: chroma of 4:4:4 and 4:2:2 sources is not halved, odd sizes
// keep their last column and row, 10-bit samples and the stream's colour matrix and range are
// taken as the command takes them.
TEST(FFmpegCommandVideos, FramesEqualTheCommandsOwnConversion) {
  vixo_test::TempFolder folder;
  const struct {
    const char* name;
    int width, height;
    const char* args;
  } rows[] = {
      {"h264_444.mp4", 320, 240, "-c:v libx264 -preset ultrafast -pix_fmt yuv444p"},
      {"ffv1_422.mkv", 317, 239, "-c:v ffv1 -pix_fmt yuv422p"},
      {"mpeg4_420.avi", 317, 239, "-c:v mpeg4 -q:v 2 -pix_fmt yuv420p"},
      {"mpeg4_420.mp4", 320, 240, "-c:v mpeg4 -q:v 2 -pix_fmt yuv420p"},
      {"ffv1_420p10.mkv", 317, 239, "-c:v ffv1 -pix_fmt yuv420p10le"},
      {"h264_422p10.mkv", 320, 240, "-c:v libx264 -preset ultrafast -pix_fmt yuv422p10le"},
      {"h264_bt709.mp4", 320, 240,
       "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 "
       "-color_trc bt709"},
      {"ffv1_full_range.mkv", 318, 240, "-c:v ffv1 -pix_fmt yuv420p -color_range pc"},
  };
  constexpr int kFrames = 3;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = folder / row.name;
    ASSERT_EQ(vixo_test::writeStripesWithCommand(path, row.width, row.height, kFrames, row.args),
              "");
    const std::string expected = vixo_test::bgr24ByCommand(path);
    const size_t frameBytes = static_cast<size_t>(row.width) * row.height * 3;
    ASSERT_EQ(expected.size(), frameBytes * kFrames);
    // As the media files open it.
    int32_t rc = -1;
    auto source = openSource(path, rc, {.frameAccurate = false});
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(source->getWidth(), row.width);
    ASSERT_EQ(source->getHeight(), row.height);
    RawImage image = source->newFrame();
    for (int n = 0; n < kFrames; ++n) {
      ASSERT_EQ(source->readNextFrame(image), 0) << n;
      int worst = 0;
      double sum = 0;
      for (int y = 0; y < row.height; ++y) {
        const uint8_t* got = image.planeData(0) + static_cast<ptrdiff_t>(y) * image.planeStride(0);
        const auto* want = reinterpret_cast<const uint8_t*>(expected.data()) + n * frameBytes +
                           static_cast<size_t>(y) * row.width * 3;
        for (int i = 0; i < row.width * 3; ++i) {
          const int d = std::abs(got[i] - want[i]);
          worst = std::max(worst, d);
          sum += d;
        }
      }
      EXPECT_LE(worst, 2) << "frame " << n << ", mean difference " << sum / frameBytes;
    }
    EXPECT_EQ(source->readNextFrame(image), 16);
  }
}

// Matroska and WebM keep times in milliseconds, so at film and television rates the frames lie
// 41 and 42 ms (or 16 and 17 ms) apart. The count is still exact, and reading in order, seeking
// and the count agree.
TEST(FFmpegCommandVideos, FilmAndTelevisionRatesInMatroskaAndWebMCountExactly) {
  vixo_test::TempFolder folder;
  constexpr int kFrames = 72;
  const struct {
    const char* extension;
    const char* args;
  } containers[] = {
      {"mkv", "-c:v ffv1 -pix_fmt yuv422p"},
      {"webm", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 12 -pix_fmt yuv420p"},
  };
  std::mt19937 random(24);
  std::uniform_int_distribution<int> target(0, kFrames - 1);
  for (const char* rate : {"24000/1001", "24", "30000/1001", "30", "60000/1001", "60"}) {
    for (const auto& container : containers) {
      SCOPED_TRACE(std::string(rate) + " " + container.extension);
      const std::string path = folder / ("numbers." + std::string(container.extension));
      ASSERT_EQ(vixo_test::writeVideoWithCommand(path, 64, 48, kFrames, rate, container.args), "");
      int32_t rc = -1;
      auto plain = openSource(path, rc, {.frameAccurate = false});
      ASSERT_EQ(rc, 0);
      EXPECT_EQ(plain->getFrameCount(), kFrames) << "estimated";
      auto source = openSource(path, rc);
      ASSERT_EQ(rc, 0);
      EXPECT_EQ(source->getFrameCount(), kFrames);
      EXPECT_TRUE(source->isFrameCountExact());
      RawImage image = source->newFrame();
      for (int n = 0; n < kFrames; ++n) {
        ASSERT_EQ(source->readNextFrame(image), 0) << n;
        ASSERT_EQ(vixo_test::shownNumber(image), n);
      }
      EXPECT_EQ(source->readNextFrame(image), 16);
      for (int i = 0; i < 12; ++i) {
        const int n = target(random);
        EXPECT_EQ(vixo_test::readShown(*source, image, n), n);
      }
    }
  }
}

// An MP4 cut by stream copy keeps the frames before the cut and an edit list that hides them:
// the count follows the frames that play, at 25 frames per second and at 29.97 (B-frames), in
// the media files' quick open and in the exact one.
TEST(FFmpegCommandVideos, AnEditListHidesFramesFromTheCount) {
  vixo_test::TempFolder folder;
  const struct {
    const char* rate;
    const char* cutAt;
    int firstShown;  // the first frame after the cut
    int frames;      // the frames that play
  } rows[] = {
      {"25", "1.3", 33, 117},
      {"30000/1001", "2.0", 60, 90},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rate);
    const std::string whole = folder / "whole.mp4";
    const std::string cut = folder / "cut.mp4";
    ASSERT_EQ(vixo_test::writeVideoWithCommand(whole, 160, 120, 150, row.rate,
                                               "-c:v libx264 -preset veryfast -g 75"),
              "");
    int status = -1;
    vixo_test::runCommand("ffmpeg -nostdin -v error -y -ss " + std::string(row.cutAt) + " -i " +
                              vixo_test::shellQuote(whole) + " -c copy " +
                              vixo_test::shellQuote(cut),
                          status);
    ASSERT_EQ(status, 0);
    int32_t rc = -1;
    auto quick = openSource(cut, rc, {.frameAccurate = false});
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(quick->getFrameCount(), row.frames) << "estimated";
    auto source = openSource(cut, rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(source->getFrameCount(), row.frames);
    EXPECT_TRUE(source->isFrameCountExact());
    RawImage image = source->newFrame();
    std::vector<int> shown;
    while (source->readNextFrame(image) == 0) shown.push_back(vixo_test::shownNumber(image));
    ASSERT_EQ(shown.size(), static_cast<size_t>(row.frames));
    for (int n = 0; n < row.frames; ++n) EXPECT_EQ(shown[n], row.firstShown + n) << n;
    for (const int n : {0, row.frames / 2, row.frames - 1})
      EXPECT_EQ(vixo_test::readShown(*source, image, n), row.firstShown + n) << n;
  }
}

// The bytes of a packed 24-bit picture, row after row.
std::string pictureBytes(const RawImage& image) {
  const size_t rowBytes = static_cast<size_t>(image.getInfo().width) * 3;
  std::string bytes;
  for (int y = 0; y < image.getInfo().height; ++y) {
    bytes.append(reinterpret_cast<const char*>(image.planeData(0)) +
                     static_cast<ptrdiff_t>(y) * image.planeStride(0),
                 rowBytes);
  }
  return bytes;
}

// The numbers that reading in order shows, damaged packets passed over as the media files pass
// them over; the pictures too when asked for.
std::vector<int> readInOrder(tfFFmpegSource& source, RawImage& image,
                             std::vector<std::string>* pictures = nullptr) {
  std::vector<int> shown;
  for (int damaged = 0; damaged < 16 && shown.size() < 1000;) {
    try {
      if (source.readNextFrame(image) != 0) break;
      shown.push_back(vixo_test::shownNumber(image));
      if (pictures) pictures->push_back(pictureBytes(image));
      damaged = 0;
    } catch (const tfFFmpegSource::Error& e) {
      EXPECT_EQ(e.code, 12);
      ++damaged;
    }
  }
  return shown;
}

// Every slot of an AVI file's index is a frame: a slot without a picture of its own (a frame the
// ffmpeg command dropped, or one lost to damage) shows the picture before it. So reading in order
// and seeking agree, and a count called exact is the number of frames read.
TEST(FFmpegCommandVideos, AviSlotsWithoutAPictureKeepTheFramesInStep) {
  vixo_test::TempFolder folder;
  const struct {
    const char* name;
    int frames;
    const char* args;
    bool damaged;  // 4000 bytes of garbage in the middle
  } rows[] = {
      {"dropped.avi", 40, "-vf select='not(between(n\\,10\\,11))' -fps_mode passthrough -c:v mpeg4",
       false},
      {"damaged.avi", 100, "-c:v mpeg4 -q:v 2", true},
      {"damaged_intra.avi", 100, "-c:v mpeg4 -q:v 2 -g 1", true},
      {"damaged_b_frames.avi", 100, "-c:v mpeg4 -bf 2", true},
  };
  std::mt19937 random(114);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = folder / row.name;
    ASSERT_EQ(vixo_test::writeVideoWithCommand(path, 640, 480, row.frames, "25", row.args), "");
    if (row.damaged) {
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(path) / 2));
      for (int i = 0; i < 4000; ++i) f.put(static_cast<char>(i * 37 + 11));
    }
    // A key-frame index counts the slots too.
    for (const int32_t mode : {int32_t{IndexModeNo}, int32_t{IndexModeForcedMem}}) {
      SCOPED_TRACE(mode == IndexModeNo ? "" : "with an index");
      int32_t rc = -1;
      auto source = openSource(path, rc, {.indexMode = mode});
      ASSERT_EQ(rc, 0);
      RawImage image = source->newFrame();
      const std::vector<int> shown = readInOrder(*source, image);
      EXPECT_EQ(shown.size(), source->getFrameCount());
      ASSERT_GE(shown.size(), 10u);
      // Up to the damage, or the frames the command dropped, every frame shows its number.
      for (int n = 0; n < 10; ++n) EXPECT_EQ(shown[n], n);
      if (!row.damaged) {
        EXPECT_EQ(shown.size(), 40u);
        EXPECT_EQ(source->getFrameCount(), 40);
        EXPECT_TRUE(source->isFrameCountExact());
        for (int n = 0; n < 40; ++n) EXPECT_EQ(shown[n], n == 10 || n == 11 ? 9 : n) << n;
      }
      std::uniform_int_distribution<int> target(0, static_cast<int>(shown.size()) - 1);
      int disagreeing = 0;
      for (int i = 0; i < 114; ++i) {
        const int n = target(random);
        if (vixo_test::readShown(*source, image, n) != shown[n]) ++disagreeing;
      }
      EXPECT_EQ(disagreeing, 0) << "seeks of 114";
    }
  }
}

// Small frames, so that the garbage covers several of them: every seek, in any order, gives the
// picture that reading in order gives, the damaged stretch too, and the count is the number of
// frames read, with and without a key-frame index. The first H.264 file has B-frames and one key
// frame before the damage; the MPEG-4 one has open groups with B-frames. In the H.264 files with
// a key frame every 25 frames or sooner, the damage cuts into a key picture, into a picture after
// a key whose missing parts the decoder would guess from what earlier pictures left in its
// tables, and into a key picture that comes out behind pictures decoded after it. With FFmpeg's
// error concealment asked for, a concealed key picture is not sought from; the concealed parts of
// other pictures may then differ, the numbers that they show do not.
TEST(FFmpegCommandVideos, SeeksIntoADamagedStretchOfAnAviGiveWhatReadingInOrderShows) {
  vixo_test::TempFolder folder;
  const struct {
    const char* name;
    const char* args;
    int damageAt;  // per cent of the file
    const char* rate = "25";
    bool concealing = false;  // the decoder options ask for error concealment
  } rows[] = {
      {"mpeg4.avi", "-c:v mpeg4 -q:v 2", 50},
      {"mpeg4_b_frames.avi", "-c:v mpeg4 -bf 2", 60},
      {"mjpeg.avi", "-c:v mjpeg", 50},
      {"mjpeg_late.avi", "-c:v mjpeg", 60},
      {"h264_b_frames.avi", "-c:v libx264 -preset veryfast -bf 3", 50},
      {"h264_damaged_key.avi", "-c:v libx264 -preset veryfast -bf 3 -g 25", 46},
      {"h264_damaged_after_key.avi", "-c:v libx264 -bf 3 -g 25", 56},
      {"h264_24_damaged_after_key.avi", "-c:v libx264 -preset veryfast -bf 3 -g 25", 58, "24"},
      {"h264_concealed_key.avi", "-c:v libx264 -preset veryfast -bf 3 -g 25", 46, "25", true},
      {"h264_concealed_key_behind.avi", "-c:v libx264 -preset veryfast -bf 3 -g 25", 54, "25",
       true},
  };
  constexpr int kFrames = 100;
  std::mt19937 random(51);
  for (const auto& row : rows) {
    const std::string path = folder / row.name;
    ASSERT_EQ(vixo_test::writeVideoWithCommand(path, 160, 120, kFrames, row.rate, row.args), "");
    {
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(path) * row.damageAt / 100));
      for (int i = 0; i < 4000; ++i) f.put(static_cast<char>(i * 37 + 11));
    }
    for (const int32_t mode : {int32_t{IndexModeNo}, int32_t{IndexModeForcedMem}}) {
      SCOPED_TRACE(std::string(row.name) + (mode == IndexModeNo ? "" : " with an index"));
      auto source = std::make_unique<tfFFmpegSource>();
      source->requestedHint = 1;  // BGR24
      FFmpegSourceParams params = vixo_test::paramsFor(path);
      params.indexSettings.mode = mode;
      if (row.concealing) params.decoderOptions["ec"] = makeStringValue("guess_mvs+deblock");
      ASSERT_EQ(source->open(params), 0);
      RawImage image = source->newFrame();
      std::vector<std::string> pictures;
      const std::vector<int> shown = readInOrder(*source, image, &pictures);
      EXPECT_EQ(shown.size(), kFrames);
      EXPECT_EQ(source->getFrameCount(), static_cast<int32_t>(shown.size()));
      // The damage shows: pictures that are not the frame's own.
      int ownPictures = 0;
      for (int n = 0; n < static_cast<int>(shown.size()); ++n) ownPictures += shown[n] == n;
      EXPECT_LT(ownPictures, kFrames - 3);
      std::vector<int> order(shown.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
      std::shuffle(order.begin(), order.end(), random);
      std::string disagreeing;
      for (const int n : order) {
        const int got = vixo_test::readShown(*source, image, n);
        if (got != shown[n]) {
          disagreeing += " " + std::to_string(n) + ": " + std::to_string(got) + " for " +
                         std::to_string(shown[n]) + ";";
        } else if (!row.concealing && pictureBytes(image) != pictures[n]) {
          disagreeing += " " + std::to_string(n) + ": another picture;";
        }
      }
      EXPECT_EQ(disagreeing, "");
    }
  }
}

}  // namespace
