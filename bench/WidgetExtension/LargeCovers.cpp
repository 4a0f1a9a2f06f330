// lumetta-bench-covers FOLDER: writes the large covers that lumetta-large-covers.sh draws, a
// row at a time: JPEG in one scan and progressive, PNG of 8-bit RGB and 16-bit RGBA whose flat
// bands inflate to far more than they take on disk; and small hostile ones: progressive JPEG
// repeating one scan thousands of times, palette PNG of a few bits a pixel.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

// A gradient under a checkerboard of 200-pixel squares.
bool writeJpeg(const std::string& path, int width, int height, bool progressive) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        const long y = long(info.next_scanline);
        for (long x = 0; x < width; ++x) {
            row[3 * x] = static_cast<unsigned char>(x * 255 / width);
            row[3 * x + 1] = static_cast<unsigned char>(y * 255 / height);
            row[3 * x + 2] = (x / 200 + y / 200) % 2 ? 200 : 40;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

// A flat grey progressive JPEG whose last scan (the low bit of the luma's AC coefficients) is
// written `repeats` more times: each copy is a few dozen bytes, and makes a decoder pass over
// every luma block again.
bool writeRepeatedScanJpeg(const std::string& path, int width, int height, int repeats) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const std::vector<unsigned char> row(std::size_t(width) * 3, 128);
    JSAMPROW rows[] = {const_cast<unsigned char*>(row.data())};
    while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const std::string data(reinterpret_cast<const char*>(buffer), length);
    std::free(buffer);
    // Entropy-coded data never hold an unstuffed 0xFF 0xDA: the last one starts the last scan,
    // which runs to the end-of-image marker.
    const std::size_t lastScan = data.rfind("\xff\xda");
    if (lastScan == std::string::npos || data.size() < lastScan + 2) return false;
    const std::string scan = data.substr(lastScan, data.size() - 2 - lastScan);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(data.data(), 1, data.size() - 2, file) == data.size() - 2;
    for (int i = 0; i < repeats && written; ++i) written = std::fwrite(scan.data(), 1, scan.size(), file) == scan.size();
    written = written && std::fwrite("\xff\xd9", 1, 2, file) == 2;
    return std::fclose(file) == 0 && written;
}

// Four flat horizontal bands.
bool writePng(const std::string& path, int width, int height, int depth, bool alpha) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = alpha ? 4 : 3;
    const int bytes = depth / 8;
    std::vector<unsigned char> row(std::size_t(width) * std::size_t(channels * bytes));
    for (int y = 0; y < height; ++y) {
        const int band = y * 4 / height;
        const unsigned char colour[4] = {static_cast<unsigned char>(band * 60), static_cast<unsigned char>(200 - band * 40), 90, 255};
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = colour[i / std::size_t(bytes) % std::size_t(channels)];
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// Four flat horizontal bands of palette colours, `depth` bits a pixel (1: two colours in turn).
bool writePalettePng(const std::string& path, int width, int height, int depth) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{200, 40, 40}, {40, 160, 60}, {30, 60, 200}, {230, 200, 40}};
    png_set_PLTE(png, info, palette, depth == 1 ? 2 : 4);
    png_write_info(png, info);
    std::vector<unsigned char> row((std::size_t(width) * std::size_t(depth) + 7) / 8);
    for (int y = 0; y < height; ++y) {
        const int index = y * 4 / height % (1 << depth);
        unsigned byte = 0;
        for (int bit = 0; bit < 8; bit += depth) byte = byte << depth | unsigned(index);
        std::fill(row.begin(), row.end(), static_cast<unsigned char>(byte));
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumetta-bench-covers FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool written = writeJpeg(folder + "/progressive-10000x15000.jpg", 10000, 15000, true)
        && writeJpeg(folder + "/progressive-16000x16000.jpg", 16000, 16000, true)
        && writeJpeg(folder + "/baseline-10000x15000.jpg", 10000, 15000, false)
        && writePng(folder + "/rgb-16000x16000.png", 16000, 16000, 8, false)
        && writePng(folder + "/rgba16-16000x16000.png", 16000, 16000, 16, true)
        && writePng(folder + "/rgb-7000x7000.png", 7000, 7000, 8, false)
        && writePng(folder + "/rgb-6300x6300.png", 6300, 6300, 8, false)
        && writeRepeatedScanJpeg(folder + "/repeated-scan-6000x6000-1000.jpg", 6000, 6000, 1000)
        && writeRepeatedScanJpeg(folder + "/repeated-scan-6000x6000-3000.jpg", 6000, 6000, 3000)
        && writeRepeatedScanJpeg(folder + "/repeated-scan-7000x7000-3000.jpg", 7000, 7000, 3000)
        && writePalettePng(folder + "/palette1-16384x16384.png", 16384, 16384, 1)
        && writePalettePng(folder + "/palette4-16000x16000.png", 16000, 16000, 4);
    return written ? 0 : 1;
}
