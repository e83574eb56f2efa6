/*
 * Expands colour numbers into RGB rows and encodes them as a PNG through libpng's callback
 * interface, or decodes a PNG through libpng's simplified interface and looks each colour up in
 * the palette again. Writing sends the encoded bytes straight to the caller's stream, and its
 * libpng errors come back by longjmp, so the buffers are built before setjmp. Both directions
 * report failure as text, and an empty text means success.
 */
#include "platform/virtual/screen_png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

#include "platform/palette.h"

namespace platform::virt {

namespace {

// The picture's rows, each screen pixel repeated `scale` times across and each row `scale` times down.
constexpr auto kWidth = static_cast<std::size_t>(kScreenWidth);
constexpr auto kHeight = static_cast<std::size_t>(kScreenHeight);

// The first row of each group is built pixel by pixel and then copied down for the others. At
// scale 2, pixel 5 fills bytes 30 to 35 of its row.
std::vector<png_byte> rgbRows(const IndexedPixels& pixels, std::size_t scale) {
    const std::size_t rowBytes = kWidth * scale * 3;
    std::vector<png_byte> rows(rowBytes * kHeight * scale);
    for (std::size_t y = 0; y < kHeight; ++y) {
        png_byte* row = rows.data() + y * scale * rowBytes;
        for (std::size_t x = 0; x < kWidth; ++x) {
            // The mask keeps the index at 15 or below, whatever the upper four bits of the pixel
            // hold.
            const Rgb& rgb = kPalette[pixels[y * kWidth + x] & 0x0Fu];
            for (std::size_t copy = 0; copy < scale; ++copy) {
                png_byte* at = row + 3 * (x * scale + copy);
                at[0] = rgb.red;
                at[1] = rgb.green;
                at[2] = rgb.blue;
            }
        }
        for (std::size_t copy = 1; copy < scale; ++copy) std::copy_n(row, rowBytes, row + copy * rowBytes);
    }
    return rows;
}

// Called by libpng; a failed write jumps back out through png_error, so nothing here may need a destructor.
void writeToStream(png_structp png, png_bytep bytes, png_size_t size) {
    auto* out = static_cast<std::ostream*>(png_get_io_ptr(png));
    // png_error does not return: it ends in jumpBack. The stream keeps its failed state, which
    // later tells a write failure from an encoding failure.
    if (!out->write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size))) png_error(png, "write");
}

// With a null flush callback libpng would use its default one, which takes the io pointer for a
// FILE.
void flushNothing(png_structp) {}

// The caller says what failed; libpng's own report on standard error would only repeat it.
[[noreturn]] void jumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

std::string writeScreenPng(const IndexedPixels& pixels, std::ostream& out, int scale) {
    if (scale < 1 || scale > 4) return "the scale is not 1 to 4";
    const auto factor = static_cast<std::size_t>(scale);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return "out of memory";
    }
    std::vector<png_byte> rows = rgbRows(pixels, factor);
    std::vector<png_bytep> rowPointers(kHeight * factor);
    for (std::size_t y = 0; y < rowPointers.size(); ++y) rowPointers[y] = rows.data() + y * kWidth * factor * 3;

    // libpng reports errors by longjmp; nothing with a destructor lives between here and the jump target.
    if (setjmp(png_jmpbuf(png))) {
        // Neither pointer is assigned between setjmp and a possible jump, so both still hold their
        // values here.
        png_destroy_write_struct(&png, &info);
        return out ? "PNG encoding failed" : "the write failed";
    }
    png_set_write_fn(png, &out, writeToStream, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(kScreenWidth * scale),
                 static_cast<png_uint_32>(kScreenHeight * scale), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
}

ScreenPngRead readScreenPng(const std::string& path) {
    ScreenPngRead result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        result.error = "cannot read " + path + ": " + image.message;
        return result;
    }
    if (image.width != kScreenWidth || image.height != kScreenHeight) {
        // A successful begin keeps the file and decoder state open until the finishing call, so
        // leaving early must free them.
        png_image_free(&image);
        result.error = path + " is not 640x480";
        return result;
    }
    // The format makes libpng convert other PNG layouts to three 8-bit channels. It must be set
    // before PNG_IMAGE_SIZE, which computes the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        result.error = "cannot read " + path + ": " + image.message;
        return result;
    }
    for (std::size_t i = 0; i < result.pixels.size(); ++i) {
        const Rgb colour{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        // Only an exact match counts, and the lowest matching number wins.
        std::size_t index = 0;
        while (index < kPalette.size() && !(kPalette[index] == colour)) ++index;
        if (index == kPalette.size()) {
            // The pixels before this one are already filled in, so a caller must check `error`
            // before using the picture.
            result.error = path + " holds a colour outside the palette";
            return result;
        }
        result.pixels[i] = static_cast<std::uint8_t>(index);
    }
    return result;
}

}  // namespace platform::virt
