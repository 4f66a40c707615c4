#include "render/ImagePrefetch.h"

#include <SOIL/SOIL.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

// SOIL keeps its last result in a global: every decode holds this lock.
std::mutex soilLock;

// The worker's queue and results, under stateLock.
std::mutex stateLock;
std::condition_variable stateChanged;
std::deque<std::string> queued;
std::string decoding;  // the path the worker is on, "" when idle
std::map<std::string, DecodedImage> decoded;
bool stopping = false;
bool workerRunning = false;  // false once the worker found nothing left to do

// The worker thread; a process that ends without stopImagePrefetch still waits for it here
// rather than destroying a running thread.
struct Worker {
  std::thread thread;
  ~Worker();
} worker;

DecodedImage decode(const std::string& path) {
  DecodedImage image;
  std::lock_guard<std::mutex> lock(soilLock);
  int channels = 0;
  unsigned char* pixels = SOIL_load_image(path.c_str(), &image.width, &image.height, &channels, SOIL_LOAD_RGB);
  if (pixels != nullptr && image.width > 0 && image.height > 0) {
    image.pixels.assign(pixels, pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  } else {
    image.width = 0;
    image.height = 0;
    image.error = SOIL_last_result();
  }
  if (pixels != nullptr) SOIL_free_image_data(pixels);
  return image;
}

void work() {
  std::unique_lock<std::mutex> lock(stateLock);
  while (!stopping && !queued.empty()) {
    decoding = queued.front();
    queued.pop_front();
    lock.unlock();
    DecodedImage image = decode(decoding);
    lock.lock();
    decoded[decoding] = std::move(image);
    decoding.clear();
    stateChanged.notify_all();
  }
  workerRunning = false;
}

}  // namespace

Worker::~Worker() { stopImagePrefetch(); }

void prefetchImages(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> lock(stateLock);
  queued.insert(queued.end(), paths.begin(), paths.end());
  if (workerRunning || queued.empty()) return;
  // A worker that ran out of work has released the lock for good; reap it before starting anew.
  if (worker.thread.joinable()) worker.thread.join();
  workerRunning = true;
  worker.thread = std::thread(work);
}

DecodedImage loadImageRGB(const std::string& path) {
  {
    std::unique_lock<std::mutex> lock(stateLock);
    stateChanged.wait(lock, [&] { return decoding != path; });
    const auto done = decoded.find(path);
    if (done != decoded.end()) {
      DecodedImage image = std::move(done->second);
      decoded.erase(done);
      return image;
    }
    for (auto it = queued.begin(); it != queued.end(); ++it) {
      if (*it == path) {
        queued.erase(it);
        break;
      }
    }
  }
  return decode(path);
}

void stopImagePrefetch() {
  {
    std::lock_guard<std::mutex> lock(stateLock);
    stopping = true;
    queued.clear();
  }
  if (worker.thread.joinable()) worker.thread.join();
  std::lock_guard<std::mutex> lock(stateLock);
  decoded.clear();
  stopping = false;
}
