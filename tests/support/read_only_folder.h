// A folder the calling thread cannot write into, as an operator meets a read-only folder, also
// when the tests run as root: while a ReadOnlyFolder lives, the folder has no write permission
// and the thread's power to override file permissions is laid down (it stays permitted, and
// comes back at the end). `makeWritable` gives the permission back before the end, as an
// operator who mends the folder does. Threads started meanwhile keep the power they inherit.
#pragma once

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vixo_test {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
    if (::syscall(SYS_capget, &header_, saved_) != 0) {
      ADD_FAILURE() << "capget: " << std::strerror(errno);
      return;
    }
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      lowered[cap / 32].effective &= ~(1u << (cap % 32));
    if (::syscall(SYS_capset, &header_, lowered) != 0)
      ADD_FAILURE() << "capset: " << std::strerror(errno);
    if (::chmod(path_.c_str(), 0555) != 0)
      ADD_FAILURE() << "chmod " << path_ << ": " << std::strerror(errno);
  }
  ~ReadOnlyFolder() {
    makeWritable();
    ::syscall(SYS_capset, &header_, saved_);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  void makeWritable() { ::chmod(path_.c_str(), 0755); }

 private:
  std::string path_;
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
};

}  // namespace vixo_test
