#include "atlaspng.h"

#ifdef ADAMOPT_HAVE_PNG
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

bool writePng(const char* name, const adamopt::app::Picture& picture, adamopt::app::MapSize size)
{
    std::FILE* out = std::fopen(name, "wb");
    if (out == nullptr) {
        std::perror(name);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports its errors by a long jump back here.
    // NOLINTNEXTLINE(cert-err52-cpp)
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        std::fprintf(stderr, "%s: the PNG could not be written\n", name);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size.width), static_cast<png_uint_32>(size.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(size.width) * 3);
    for (int j = size.height - 1; j >= 0; j--) {
        for (int i = 0; i < size.width; i++) {
            const adamopt::app::Rgb& c = picture.colours[static_cast<std::size_t>(j) * size.width + i];
            std::copy(c.begin(), c.end(), row.begin() + static_cast<std::ptrdiff_t>(i) * 3);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(out) != 0) {
        std::perror(name);
        return false;
    }
    return true;
}
#endif
