// Loading GIO on first use: the table behind gioload.h.
#define PELMOR_GIO_LOADER
#include "gioload.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The library's soname: the one the program was built against, from the
// same package as the GLib it links.
constexpr const char kGioLibrary[] = "libgio-2.0.so.0";

[[noreturn]] void CannotLoad(const char *what) {
  std::fprintf(stderr, "pelmor: cannot load %s: %s\n", kGioLibrary, what);
  std::_Exit(EXIT_FAILURE);
}

GioFunctions Load() {
  // Kept for the life of the process, as GIO's own threads and caches
  // expect. Its dependencies' names are found through it.
  void *library = dlopen(kGioLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (!library) {
    const char *why = dlerror();
    CannotLoad(why ? why : "not found");
  }
  GioFunctions f;
#define PELMOR_GIO_RESOLVE(name)                                               \
  f.name = reinterpret_cast<decltype(f.name)>(dlsym(library, #name));          \
  if (!f.name)                                                                 \
    CannotLoad("no function " #name);
  PELMOR_GIO_FUNCTIONS(PELMOR_GIO_RESOLVE)
#undef PELMOR_GIO_RESOLVE
  return f;
}

} // namespace

const GioFunctions &Gio() {
  static const GioFunctions functions = Load();
  return functions;
}
