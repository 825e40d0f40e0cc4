// A video media file that decodes ahead into a frame ring on its reader thread and shows each
// frame at its due time on its playback thread.
//
// The concrete file owns the source, the ring and the painter, starts the reader as the last
// step of its constructor and calls stop() first in its destructor.
//
// Timing: frame k of a run is due at t0 + k x frame duration, t0 being the start of the run (the
// start of playback, or the end of a pause); the first frame of a run is shown at once. A late
// frame is shown as soon as it is available, and so are the following ones until the schedule
// is met again: no frame is skipped and the schedule does not move.
//
// Threads: the reader thread opens the source, fills the ring and keeps it above its low-water
// mark while the file plays or is paused; the playback thread (from play on) pops frames and
// hands them to the painter, and serves seek requests while paused. Both catch every exception:
// a file that fails ends Closed. stop() (any thread but the file's own) closes the file, which
// wakes every wait of both threads, and joins them. Locks: the seek mutex is taken before the
// ring's; neither is held while the file's state mutex is taken. The paint mutex is taken before
// the state mutex and the ring's, never while the seek mutex is held. The paints of a playing
// file run under the paint mutex; the paints of a paused file (its first frame, when it was
// paused before painting one, and a seek's frame) do not, and come after the pause returned.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>

#include "media/video_file.h"

class FrameBuffer;
class Painter;

class VideoFileBufferized : public VideoFile {
 public:
  // The current run of the playback thread: frame startShown was due at startTime.
  struct Playback {
    VideoFileBufferized* owner = nullptr;
    std::atomic<int32_t> startShown{0};
    std::atomic<int64_t> startTime{0};  // monotonic ns
  };

  ~VideoFileBufferized() override;

  FrameSize getSize() const override;
  int64_t getDurationMs() const override { return durationMs; }
  bool isValid() const override { return valid; }
  std::wstring getPath() const override;
  // The end of the frames shown, as a share of the length; 1 for a file without a length.
  double getProgress() const override;
  // The end time of the last frame shown.
  int64_t getPositionMs() const override;
  void stopAndClear() override;
  // A pause takes effect before any further frame of the run is painted: these wait for a paint
  // under way, so that once they return the file shows its last frame until it plays again or
  // is sought. A file paused before it painted any frame paints its first frame after the pause
  // returns (a paused file shows a picture), and a seek while paused paints the frame it comes
  // to.
  void togglePause() override;
  void setPaused(bool paused) override;
  bool play(wxWindow*) override { return false; }
  bool play(NativeWindow) override { return false; }
  void stop() override;
  bool setVolume(int32_t) override { return false; }
  void reopen() override;
  bool isStillImage() const override { return false; }
  // Acted on by the playback thread while the file is paused: it comes to the last frame at
  // which getPositionMs reads no more than ms. A target not after the current position only
  // clears the request.
  void requestSeek(int64_t ms) override;

  int64_t getFrameDuration() const { return frameDuration; }
  // Frames shown since the file was made.
  int32_t getShown() const { return shown; }
  const Playback& getPlayback() const { return playback; }
  // Pauses and resumes waiting for a paint under way to end.
  int32_t getChangesWaiting() const { return changesWaiting; }

 protected:
  // painter and buffer are members of the concrete file (made after this base).
  VideoFileBufferized(Painter* painter, FrameBuffer* buffer, bool buffered, int32_t bufferSeconds);

  // Starts the reader thread; the member must not hold a running thread.
  void startReader();
  // Ready to Playing, then the playback thread; false when the file was not Ready.
  bool startPlayback();
  // The playback thread was started and not joined yet (the caller's thread only).
  bool playbackStarted() const { return playbackThread.joinable(); }

  Painter* const painter;
  FrameBuffer* const buffer;

 private:
  void readerLoop(std::stop_token stop);
  void readerSteps(std::stop_token stop);
  void playLoop();
  void playSteps();
  // True when it painted a frame.
  bool seekWhilePaused();

  std::jthread readerThread;
  std::jthread playbackThread;
  Playback playback;

  // --- set by the reader thread before the state leaves Opening/Buffering
  std::atomic<int32_t> width{0};
  std::atomic<int32_t> height{0};
  std::atomic<int64_t> durationMs{0};
  std::atomic<int64_t> frameDuration{0};
  std::atomic<bool> valid{false};

  const int32_t bufferSeconds;  // 0 for an unbuffered file
  const bool buffered;

  std::mutex seekMutex;  // guards seekMs, the setting of seekRequested and the seek pass
  connections::VariableMemPtr<bool> seekRequested;
  int64_t seekMs = 0;

  // Changes the state as a pause or a resume does, between two paints of the playback thread.
  template <class Change>
  void betweenPaints(Change change);

  // Held by the playback thread across the check that a frame is due and its paint, and by a
  // pause or a resume across its change of the state. Taken before the state mutex.
  std::mutex paintMutex;
  // Pauses and resumes waiting for paintMutex: the playback thread lets them go first, so that
  // a run of late frames painted one after the other does not hold a pause back.
  std::atomic<int> changesWaiting{0};
  std::condition_variable changeDone;

  // --- written by the playback thread only
  std::atomic<int32_t> shown{0};
};
