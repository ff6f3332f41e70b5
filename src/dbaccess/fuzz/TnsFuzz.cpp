// Fuzzes the tnsnames.ora reader: any bytes, as a file that may include itself or its twin under
// other spellings of their paths, must end at once in entries and problems, never in a crash, a
// hang or a sanitizer report. See CMakeLists.txt for building and running.
#include <tns/TnsFile.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

const std::string& folder() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/tns-fuzz-XXXXXX";
    const char* d = mkdtemp(pattern);
    return std::string(d ? d : "/tmp");
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const qmtns::Entry& e : qmtns::parseText(text, "/some/folder"))
    for (const std::string& n : e.names) (void)qmtns::aliasKey(n);
  // The same text as two files that name each other ("a.ora", "./b.ora", "../x/a.ora" ...).
  for (const char* name : {"a.ora", "b.ora"}) {
    std::ofstream out(folder() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const qmtns::Files files = qmtns::readFiles(folder() + "/a.ora");
  std::string path;
  for (const char* alias : {"demo", "DEMO.WORLD", "a", "", "ifile"}) (void)qmtns::findFileKey(files, alias, path);
  for (const qmtns::Entry& e : files.entries) (void)qmtns::findKey(e.value, "FILE");
  return 0;
}
