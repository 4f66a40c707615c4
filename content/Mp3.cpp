#include "Mp3.h"

#include <lame/lame.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

namespace content {

bool writeMp3(const Track& track, const std::string& path, int kbps) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // "w+b": the tag written at the end is read back and rewritten at the start of the file.
  FILE* file = std::fopen(path.c_str(), "w+b");
  if (!file) {
    std::printf("content: cannot write %s\n", path.c_str());
    return false;
  }
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, kSampleRate);
  lame_set_out_samplerate(lame, kSampleRate);
  lame_set_num_channels(lame, 2);
  lame_set_mode(lame, JOINT_STEREO);
  lame_set_brate(lame, kbps);
  lame_set_quality(lame, 5);
  lame_set_bWriteVbrTag(lame, 1);
  // LAME fills shared lookup tables while it sets up; encoders on other threads wait for that.
  static std::mutex setUp;
  bool ok;
  {
    std::lock_guard<std::mutex> lock(setUp);
    ok = lame_init_params(lame) >= 0;
  }

  const int chunk = 8192;
  std::vector<unsigned char> out(static_cast<size_t>(1.25 * chunk + 7200));
  for (long at = 0; ok && at < track.frames(); at += chunk) {
    const int n = static_cast<int>(std::min<long>(chunk, track.frames() - at));
    const int bytes = lame_encode_buffer_ieee_float(lame, track.left.data() + at, track.right.data() + at, n,
                                                    out.data(), static_cast<int>(out.size()));
    ok = bytes >= 0 && std::fwrite(out.data(), 1, bytes, file) == static_cast<size_t>(bytes);
  }
  if (ok) {
    const int bytes = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
    ok = bytes >= 0 && std::fwrite(out.data(), 1, bytes, file) == static_cast<size_t>(bytes);
  }
  if (ok) lame_mp3_tags_fid(lame, file);
  lame_close(lame);
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::printf("content: cannot encode %s\n", path.c_str());
  return ok;
}

}  // namespace content
