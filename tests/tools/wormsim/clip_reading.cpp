/*
 * Decodes GIF and PNG files into plain RGB pixels that tests can compare byte for byte. The GIF
 * reader draws the stored frames one after another on a single canvas and copies it into the
 * frame, so a frame's picture depends on those before it. Enlarging a picture gives the expected
 * result for a scaled recording. Pixel offsets in the pictures come from RgbPicture::at, which
 * relies on rows without padding. A GIF that fails leaves a reason in its result, a PNG that fails
 * an empty picture.
 */
#include "tests/tools/wormsim/clip_reading.h"

#include <gif_lib.h>
#include <png.h>

#include <cstring>

namespace recorder_test {

// Once the file is open, each way out has to close it. Frames are drawn over the canvas whatever
// their disposal mode, and a transparent colour is not looked at, so the pictures are right for
// frames that stay in place and are opaque. After a bad pixel the result keeps the frames read
// before it, so check the error first.
GifRead readGif(const std::string& path, bool keepPictures) {
    GifRead result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        result.error = GifErrorString(error);
        return result;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        // The reason is read before the close, which frees the structure that holds it.
        result.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    if (gif->SColorMap != nullptr) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            result.globalColours.insert(result.globalColours.end(), {c.Red, c.Green, c.Blue});
        }
    }
    // giflib keeps the blocks before an image with the image; the loop's comes before the first.
    if (gif->ImageCount > 0) {
        const ExtensionBlock* blocks = gif->SavedImages[0].ExtensionBlocks;
        const int count = gif->SavedImages[0].ExtensionBlockCount;
        // The name and its data are two successive blocks, so the last block can never start a
        // pair and i + 1 stays in range.
        for (int i = 0; i + 1 < count; ++i) {
            // After the name come the byte 1 and a 16-bit repeat count, low byte first. Only a
            // count of 0 means without end; a count of 5 would leave the flag false.
            if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
                std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0 && blocks[i + 1].ByteCount == 3 &&
                blocks[i + 1].Bytes[0] == 1 && blocks[i + 1].Bytes[1] == 0 && blocks[i + 1].Bytes[2] == 0)
                result.loopsForever = true;
        }
    }
    RgbPicture canvas{gif->SWidth, gif->SHeight, {}};
    // The offset of the row below the last is the size of the whole picture: 480 * 640 * 3 =
    // 921600 bytes. They start at zero, so the canvas is black where no frame has drawn.
    canvas.rgb.resize(canvas.at(0, canvas.height));
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GifFrame frame;
        frame.left = image.ImageDesc.Left;
        frame.top = image.ImageDesc.Top;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        GraphicsControlBlock control{};
        // A frame without a control block keeps delay 0 and disposal 0.
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            frame.delayHundredths = control.DelayTime;
            frame.disposal = control.DisposalMode;
        }
        // A frame's own colours go before the global ones; a file may have neither, which the
        // check below catches.
        const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                // The raster holds only the frame's own rectangle, so its rows are frame.width
                // long and not the canvas's width.
                const int index = image.RasterBits[y * frame.width + x];
                if (map == nullptr || index >= map->ColorCount || frame.left + x >= canvas.width ||
                    frame.top + y >= canvas.height) {
                    result.error = "frame " + std::to_string(i) + " has a pixel outside the picture or the colours";
                    DGifCloseFile(gif, &error);
                    return result;
                }
                const std::size_t at = canvas.at(frame.left + x, frame.top + y);
                canvas.rgb[at] = map->Colors[index].Red;
                canvas.rgb[at + 1] = map->Colors[index].Green;
                canvas.rgb[at + 2] = map->Colors[index].Blue;
            }
        }
        // Each copy is a full canvas, however small the frame's rectangle is.
        if (keepPictures || i + 1 == gif->ImageCount) frame.shown = canvas;
        result.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return result;
}

RgbPicture readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
    // Has to be set before PNG_IMAGE_SIZE below, which takes the bytes per pixel from it.
    image.format = PNG_FORMAT_RGB;
    RgbPicture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                       std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    // A row stride of 0 asks for rows without padding, as RgbPicture needs. The call also releases
    // what libpng holds for the image, so neither return has to.
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) return {};
    return picture;
}

RgbPicture scaledUp(const RgbPicture& picture, int scale) {
    RgbPicture result{picture.width * scale, picture.height * scale, {}};
    result.rgb.resize(result.at(0, result.height));
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            // The whole-number division repeats each source pixel: at scale 3 columns 0 to 2 take
            // pixel 0 and columns 3 to 5 take pixel 1.
            std::memcpy(result.rgb.data() + result.at(x, y), picture.rgb.data() + picture.at(x / scale, y / scale), 3);
        }
    }
    return result;
}

}  // namespace recorder_test
