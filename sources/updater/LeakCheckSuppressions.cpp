// The leak checker's settings in the sanitizer build: GTK, GLib, fontconfig and the X
// libraries keep allocations for the life of the process, which would be reported at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
           "leak:libfontconfig.so\nleak:libpango\nleak:libX11.so\nleak:libcairo.so\n"
           "leak:libgio-2.0.so\nleak:libharfbuzz.so\nleak:libatk\nleak:libgdk_pixbuf\n";
}

// The table of those suppressions would otherwise end every run's standard error.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
