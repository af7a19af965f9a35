// The window tests draw text, which loads the system font library, and the
// test on a real X server loads the desktop bus library. Under the leak
// checker their caches, kept for the life of the process, would be
// reported; they are not leaks of the program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
