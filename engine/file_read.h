// The system's calls behind ReadFirmwareFile (ui/file_select.cpp), which holds FILE OPEN's rules
// for a chosen file: a regular file, within the limit, the same after the read as before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the system says of a file.
struct FileFacts {
  enum class Kind { Regular, Folder, Other };  // Other: a device, a FIFO, a socket, ...
  Kind kind = Kind::Other;
  uint64_t size = 0;
  // The time of its last change, to the system's finest step.
  int64_t changedSeconds = 0;
  int64_t changedNanoseconds = 0;
};

// The facts of what path names, looked at without opening it (through symbolic links): "", or
// why it cannot be looked at, in words an operator can act on.
std::string LookAtFile(const std::string& path, FileFacts& facts);

// A file opened for reading, without waiting on anything (a FIFO swapped in for the path must not
// hold FILE OPEN up), and closed when it ends.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Why the file did not open; "" when it is open.
  const std::string& error() const { return error_; }
  // The facts of the open file: "", or why the system gave none.
  std::string Facts(FileFacts& facts) const;
  // Reads at most size bytes into data: their count, 0 at the end of the file, or -1 with why.
  long long Read(uint8_t* data, size_t size, std::string& why);

 private:
  intptr_t handle_ = -1;  // the system's handle of the open file; -1 when it did not open
  std::string error_;
};
