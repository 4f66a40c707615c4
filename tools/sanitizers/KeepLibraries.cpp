// Built into every program of the sanitizer build only. LeakSanitizer looks for leaks when the
// program exits, after GLFW has closed its display and Mesa has unloaded its driver with it. The
// driver's own allocations for the life of the process then look lost (the only pointers to them
// were in the unmapped library's data), and their stack frames can no longer be named, so not
// even a suppression naming the driver could match them. Libraries therefore stay mapped until
// the program exits: dlclose leaves them loaded, and a later dlopen of the same library gets the
// same handle back. Our own code is linked into the programs and never unloaded, so this hides
// nothing of ours.
#include <dlfcn.h>

extern "C" int dlclose(void* /*handle*/) { return 0; }
