#include "platform/virtual/screen_png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/palette.h"

namespace platform::virt {


std::string writeScreenPng(const IndexedPixels& pixels, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return "cannot write " + path + ": " + std::strerror(errno);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return "cannot write " + path + ": out of memory";
    }

    std::vector<png_byte> rows(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Rgb& rgb = kPalette[pixels[i] & 0x0Fu];
        rows[3 * i] = rgb.red;
        rows[3 * i + 1] = rgb.green;
        rows[3 * i + 2] = rgb.blue;
    }
    std::vector<png_bytep> rowPointers(kScreenHeight);
    for (std::size_t y = 0; y < rowPointers.size(); ++y) rowPointers[y] = rows.data() + y * kScreenWidth * 3;

    // libpng reports errors by longjmp; nothing with a destructor lives between here and the jump target.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return "cannot write " + path + ": PNG encoding failed";
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) return "cannot write " + path + ": " + std::strerror(errno);
    return {};
}

}  // namespace platform::virt
