// slow_save_shim — preloaded into the saver by a test to hold it between putting the clean
// picture back (ShutDown) and destroying its window: the configuration is saved in between,
// and its last step is renaming the new value into place. When that rename comes, the shim
// creates the file named by $PLUVO_SAVE_MARKER, waits until that file is removed (the test's
// screenshot is taken), and only then renames.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath) {
  using Renameat = int (*)(int, const char*, int, const char*);
  static Renameat real = reinterpret_cast<Renameat>(dlsym(RTLD_NEXT, "renameat"));
  const char* marker = std::getenv("PLUVO_SAVE_MARKER");
  if (marker && std::strcmp(newpath, "Configuration") == 0) {
    const int fd = open(marker, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    for (int waited = 0; access(marker, F_OK) == 0 && waited < 60000; waited += 10) usleep(10000);
  }
  return real(olddirfd, oldpath, newdirfd, newpath);
}
