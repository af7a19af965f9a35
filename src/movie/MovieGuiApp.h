#pragma once
// Text drawing needs a QGuiApplication. Command-line programs, tests and
// benchmarks that render movies call EnsureInstance() once; it makes an
// application on the offscreen platform when there is none and no display.

namespace fnk::swf {

class MovieGuiApp {
public:
    static void EnsureInstance();
};

} // namespace fnk::swf
