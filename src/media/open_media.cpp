/*
 * Chooses how a media file opens by its lower-cased extension. A listed image extension opens as a
 * still image decoded by the toolkit; every other path opens as an FFmpeg video. mediaOpens makes
 * the same choice, but decodes on the calling thread to test the file.
 */
#include "media/open_media.h"

#include <algorithm>

#include "avifile/avi_system.h"
#include "media/ffmpeg_video_file.h"
#include "media/image_file_wx.h"

const std::vector<std::wstring>& videoExtensions() {
  // A function-local static, built once on the first call and shared by every caller.
  static const std::vector<std::wstring> list = {
      L".avi", L".avs", L".dat", L".divx", L".f4v", L".flv", L".h265", L".m2ts", L".m2v",
      L".m4v", L".mkv", L".mov", L".mp4",  L".mpg", L".mts", L".mxf",  L".ogm",  L".ogv",
      L".qt",  L".ts",  L".vob", L".wmv",  L".265", L".3g2", L".3gp",  L".3gpp"};
  return list;
}

const std::vector<std::wstring>& imageExtensions() {
  static const std::vector<std::wstring> list = {L".bmp", L".gif", L".jpg",  L".jpeg",
                                                 L".png", L".tif", L".tiff", L".pcx",
                                                 L".pnm", L".tga", L".xpm"};
  return list;
}

namespace {

bool opensAsImage(const std::wstring& path) {
  const std::wstring extension = toLower(splitPath(path).extension);
  const auto& images = imageExtensions();
  return std::find(images.begin(), images.end(), extension) != images.end();
}

}  // namespace

std::shared_ptr<VideoFile> openMedia(const MediaOpenRequest& request) {
  // An extension is compared after toLower, so ".PNG" opens as an image.
  if (opensAsImage(request.path))
    return std::make_shared<ImageFileWx>(request.path, request.imageDisplayMs);
  return std::make_shared<FFmpegVideoFile>(request.path, request.buffered, request.bufferLength);
}

bool mediaOpens(const std::wstring& path) {
  if (opensAsImage(path)) {
    // Handlers are registered here too: this may run before any ImageFileWx has registered them.
    ensureImageHandlers();
    detail::WxImageSource picture(path);
    picture.load();
    return !picture.getFrame().empty();
  }
  FFmpegVideoSource video(path);
  if (!video.open()) return false;
  RawImage frame = video.newFrame();
  // An empty frame (no size known) counts as a failure without a read.
  const bool decoded = !frame.empty() && video.readNext(frame);
  video.close();
  return decoded;
}

void storeVideoFile(std::map<std::wstring, std::shared_ptr<VideoFile>>& table,
                    const std::wstring& path, std::shared_ptr<VideoFile> file) {
  // The older file is destroyed only when no other shared_ptr holds it.
  table[path] = std::move(file);
}
