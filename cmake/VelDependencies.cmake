# Every third-party package the tree uses, found once. scripts/setup-debian installs them.

find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS thread chrono system filesystem locale regex container)
find_package(fmt REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(LIBUDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gobject-2.0 gio-2.0 gio-unix-2.0)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
# Picture files: libpng, libjpeg-turbo (its own JPEG_LIB_VERSION) and Little CMS 2.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
# Fonts: FreeType renders the glyphs.
find_package(Freetype REQUIRED)
# The widget canvas strokes its scaled lines with AGG.
pkg_check_modules(AGG REQUIRED IMPORTED_TARGET libagg)

if(VEL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  pkg_check_modules(UMOCKDEV REQUIRED IMPORTED_TARGET umockdev-1.0)
  find_program(UMOCKDEV_WRAPPER umockdev-wrapper REQUIRED)
  # The tree is formatted with Debian 12's clang-format (14); other versions format otherwise.
  find_program(CLANG_FORMAT NAMES clang-format-14 clang-format REQUIRED)
  find_package(Git QUIET)
endif()

# dfu-util judges the simulated controller in the tests, and the DFU benchmark runs it.
if(VEL_BUILD_TESTS OR VEL_BUILD_BENCHMARKS)
  find_program(DFU_UTIL dfu-util PATHS /usr/bin /usr/local/bin REQUIRED)
endif()

if(VEL_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  pkg_check_modules(CAIRO_FT REQUIRED IMPORTED_TARGET cairo-ft)
endif()
