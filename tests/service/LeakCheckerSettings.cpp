// The service draws its pictures with the movie engine, which loads the
// system font library. Under the leak checker its caches, kept for the life
// of the process, would be reported; they are not leaks of the service.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
