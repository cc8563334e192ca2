// Image loading and processing. Library-backed loads (PNG, JPEG) against a
// minimal loop over the same library giving the same RGBA rows; our own
// decoders (TGA, PCX) against a copy of the pixel plane they fill; GIF
// against giflib; resampling and quantizing against a copy of the source.
// Every load also runs through two other image libraries, stb_image and
// SDL2_image, on the same file and to the same RGBA rows, as peers.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>
#include <stb_image.h>

#include <cstdio>

#include <jpeglib.h>

#include <cstring>
#include <vector>

#include "RenderDll/Common/Images/ImageFile.h"
#include "RenderDll/Common/Images/ImageProcess.h"
#include "tests/support/ImageFixtures.h"

namespace
{
// The PNG and JPEG anchors size their buffers and row strides from this, not from the decoded
// file, so the fixtures must keep the same side.
constexpr int kSide = 512;

// Smooth areas with some noise: compresses like a texture, not like noise.
TBytes TextureRgb(int width, int height)
{
  const TBytes noise = PatternBytes((size_t)width * height, 42);
  TBytes rgb((size_t)width * height * 3);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
    {
      uint8_t* p = &rgb[((size_t)y * width + x) * 3];
      // Only the low four bits of the noise are kept, 0 to 15, and added to red and blue but not
      // green. Red can pass 255 and wraps in the cast: at x = 511 of 512 the ramp gives 254, and
      // 254 + 15 = 269 is stored as 13.
      const int n = noise[(size_t)y * width + x] & 15;
      p[0] = (uint8_t)(x * 255 / width + n);
      p[1] = (uint8_t)(y * 255 / height);
      p[2] = (uint8_t)((x + y) * 127 / (width + height) + n);
    }
  return rgb;
}

const TBytes& PngFile()
{
  // Built on the first call and kept for the run. The callers fetch it before their timed loops,
  // so making the fixture is in no figure.
  static const TBytes file = [] {
    const TBytes rgb = TextureRgb(kSide, kSide);
    SPngFixture f;
    f.mnWidth = f.mnHeight = kSide;
    f.mnColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (size_t i = 0; i < rgb.size(); i += 3)
      f.mSamples.insert(f.mSamples.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    return WritePng(f);
  }();
  return file;
}

const TBytes& JpegFile()
{
  static const TBytes file = WriteJpeg(kSide, kSide, 3, TextureRgb(kSide, kSide), 90);
  return file;
}

const TBytes& TgaFile()
{
  static const TBytes file = [] {
    const TBytes rgb = TextureRgb(kSide, kSide);
    STgaFixture f;
    f.mnType = 2;
    f.mnPixelSize = 32;
    f.mnWidth = f.mnHeight = kSide;
    for (size_t i = 0; i < rgb.size(); i += 3)
      f.mPixels.push_back(0xFF000000u | rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return WriteTga(f);
  }();
  return file;
}

// Maps each texel to one byte: three bits of red, three of green, two of blue. (200, 100, 50)
// gives 6 << 5 | 3 << 2 | 0 = 204. Neighbouring texels often share an index, so the file formats
// meet runs.
TBytes Indices(int width, int height)
{
  const TBytes rgb = TextureRgb(width, height);
  TBytes indices((size_t)width * height);
  for (size_t i = 0; i < indices.size(); i++)
    indices[i] = (uint8_t)((rgb[i * 3] >> 5) << 5 | (rgb[i * 3 + 1] >> 5) << 2 | rgb[i * 3 + 2] >> 6);
  return indices;
}

const TBytes& PcxFile()
{
  static const TBytes file = [] {
    SPcxFixture f;
    f.mnWidth = 640;
    f.mnHeight = 480;
    f.mIndices = Indices(640, 480);
    f.mPalette = PatternBytes(768, 3);
    return WritePcx(f);
  }();
  return file;
}

const TBytes& GifFile()
{
  static const TBytes file = [] {
    SGifFixture f;
    f.mnWidth = f.mnHeight = kSide;
    f.mnGlobalBits = 8;
    f.mGlobal = PatternBytes(768, 4);
    f.mIndices = Indices(kSide, kSide);
    return WriteGif(f);
  }();
  return file;
}

// Times decode and delete together, so allocating the image counts in the figure. The PNG and JPEG
// anchors decode into a buffer made beforehand and carry no such cost for their output.
void DecodeOurs(benchmark::State& state, const TBytes& file)
{
  for (auto _ : state)
  {
    CImageFile* image = ImageDecode(file.data(), file.size());
    if (!image)
      state.SkipWithError(gImageErrorText);
    benchmark::DoNotOptimize(image->mpPixels);
    delete image;
  }
}

void DecodeStb(benchmark::State& state, const TBytes& file)
{
  for (auto _ : state)
  {
    int width, height, components;
    uint8_t* pixels = stbi_load_from_memory(file.data(), (int)file.size(), &width, &height, &components, 4);
    if (!pixels)
    {
      state.SkipWithError(stbi_failure_reason());
      break;
    }
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
  }
}

// The library's surface in its own format, then converted to RGBA rows as
// ours are. The type is named, since a Targa has no signature to find.
void DecodeSdl(benchmark::State& state, const TBytes& file, const char* type)
{
  for (auto _ : state)
  {
    // The 1 hands the stream to the loader, which closes it on failure too. The stream reads
    // straight from the file's bytes without copying, so they must stay in place during the load.
    SDL_Surface* surface = IMG_LoadTyped_RW(SDL_RWFromConstMem(file.data(), (int)file.size()), 1, type);
    SDL_Surface* rgba = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_FreeSurface(surface);
    if (!rgba)
    {
      state.SkipWithError(IMG_GetError());
      break;
    }
    benchmark::DoNotOptimize(rgba->pixels);
    SDL_FreeSurface(rgba);
  }
}

// Both peers of a figure, each on the figure's own file (made before the
// first run, outside the timing).
#define IMAGE_PEERS(figure, file, type)                                                                  \
  BENCHMARK_CAPTURE(DecodeStb, figure##_stb, file())->Name(#figure "/stb_image");                        \
  BENCHMARK_CAPTURE(DecodeSdl, figure##_sdl, file(), type)->Name(#figure "/SDL2_image")

// The plane a decoder fills, copied: the floor for any decoder.
void CopyPlane(benchmark::State& state, size_t pixels)
{
  std::vector<uint8_t> from(pixels * 4, 7), to(pixels * 4);
  for (auto _ : state)
  {
    memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

// --- PNG -------------------------------------------------------------------

struct SPngSource
{
  // A read position in bytes the caller keeps alive; the GIF reader uses it too.
  const uint8_t* mp;
  size_t mnLeft;
};

void PngReadMemory(png_structp png, png_bytep out, png_size_t length)
{
  SPngSource& source = *static_cast<SPngSource*>(png_get_io_ptr(png));
  memcpy(out, source.mp, length);
  source.mp += length;
  source.mnLeft -= length;
}

void PngLoadAnchor(benchmark::State& state)
{
  const TBytes& file = PngFile();
  std::vector<uint8_t> pixels((size_t)kSide * kSide * 4);
  std::vector<png_bytep> rows(kSide);
  for (int y = 0; y < kSide; y++)
    rows[y] = pixels.data() + (size_t)y * kSide * 4;
  for (auto _ : state)
  {
    SPngSource source{file.data(), file.size()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &source, PngReadMemory);
    png_read_info(png, info);
    // No transform is asked for: the fixture is already RGBA, so its rows fill the kSide * 4
    // strides directly. This call must follow png_read_info and come before the rows are read.
    png_read_update_info(png, info);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void PngLoadOurs(benchmark::State& state)
{
  DecodeOurs(state, PngFile());
}

// The table in BenchMain.cpp splits a name at its first slash: PngLoad is the figure and ours the
// side. It prints a figure only when both ours and anchor were timed, so the prefixes must match
// exactly.
BENCHMARK(PngLoadOurs)->Name("PngLoad/ours");
BENCHMARK(PngLoadAnchor)->Name("PngLoad/anchor");
IMAGE_PEERS(PngLoad, PngFile, "PNG");

// --- JPEG ------------------------------------------------------------------

void JpegLoadAnchor(benchmark::State& state)
{
  const TBytes& file = JpegFile();
  // Three bytes a pixel: libjpeg gives RGB for a three-component file by default, so this anchor
  // does not pay for widening the rows to four.
  std::vector<uint8_t> samples((size_t)kSide * kSide * 3);
  for (auto _ : state)
  {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    // Set before jpeg_create_decompress, which already reports its own errors through cinfo.err.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // jpeg_read_scanlines advances output_scanline by the rows it delivers, so the target is
    // worked out again each time: row 2 starts at 2 * 512 * 3 = 3072. All rows must be taken
    // before jpeg_finish_decompress, which otherwise raises an error.
    while (cinfo.output_scanline < cinfo.output_height)
    {
      JSAMPROW row = samples.data() + (size_t)cinfo.output_scanline * kSide * 3;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(samples.data());
  }
}

void JpegLoadOurs(benchmark::State& state)
{
  DecodeOurs(state, JpegFile());
}

BENCHMARK(JpegLoadOurs)->Name("JpegLoad/ours");
BENCHMARK(JpegLoadAnchor)->Name("JpegLoad/anchor");
IMAGE_PEERS(JpegLoad, JpegFile, "JPG");

// --- TGA and PCX -----------------------------------------------------------

void TgaLoadOurs(benchmark::State& state)
{
  DecodeOurs(state, TgaFile());
}

void TgaLoadAnchor(benchmark::State& state)
{
  CopyPlane(state, (size_t)kSide * kSide);
}

BENCHMARK(TgaLoadOurs)->Name("TgaLoad/ours");
BENCHMARK(TgaLoadAnchor)->Name("TgaLoad/anchor");
IMAGE_PEERS(TgaLoad, TgaFile, "TGA");

void PcxLoadOurs(benchmark::State& state)
{
  DecodeOurs(state, PcxFile());
}

void PcxLoadAnchor(benchmark::State& state)
{
  // CopyPlane never sees the file, so this size must match the one set in PcxFile: 307,200 pixels,
  // or 1,228,800 bytes copied.
  CopyPlane(state, 640 * 480);
}

BENCHMARK(PcxLoadOurs)->Name("PcxLoad/ours");
BENCHMARK(PcxLoadAnchor)->Name("PcxLoad/anchor");
// stb_image reads no PCX.
BENCHMARK_CAPTURE(DecodeSdl, PcxLoad_sdl, PcxFile(), "PCX")->Name("PcxLoad/SDL2_image");

// --- GIF -------------------------------------------------------------------

int GifReadMemory(GifFileType* gif, GifByteType* out, int length)
{
  // UserData is the pointer given to DGifOpen. A request past the end gets what is left: with 10
  // bytes remaining and 256 asked for, 10 are copied and returned, and giflib takes the short
  // count as a failed read.
  SPngSource& source = *static_cast<SPngSource*>(gif->UserData);
  const size_t n = (size_t)length < source.mnLeft ? (size_t)length : source.mnLeft;
  memcpy(out, source.mp, n);
  source.mp += n;
  source.mnLeft -= n;
  return (int)n;
}

void GifLoadAnchor(benchmark::State& state)
{
  const TBytes& file = GifFile();
  for (auto _ : state)
  {
    SPngSource source{file.data(), file.size()};
    int error = 0;
    // DGifOpen reads only the header and screen description; DGifSlurp then decodes the images
    // into SavedImages. The raster holds palette indices, so turning them into RGBA is not part of
    // this anchor.
    GifFileType* gif = DGifOpen(&source, GifReadMemory, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK)
      state.SkipWithError("giflib refused the file");
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    DGifCloseFile(gif, &error);
  }
}

void GifLoadOurs(benchmark::State& state)
{
  DecodeOurs(state, GifFile());
}

BENCHMARK(GifLoadOurs)->Name("GifLoad/ours");
BENCHMARK(GifLoadAnchor)->Name("GifLoad/anchor");
IMAGE_PEERS(GifLoad, GifFile, "GIF");

// --- Resampling and quantizing --------------------------------------------

const TBytes& SourcePixels()
{
  static const TBytes pixels = [] {
    const TBytes rgb = TextureRgb(kSide, kSide);
    TBytes rgba;
    for (size_t i = 0; i < rgb.size(); i += 3)
      rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    return rgba;
  }();
  return pixels;
}

void SetPixelRate(benchmark::State& state, size_t pixels)
{
  // Call after the timed loop, when iterations() is final. 262,144 pixels over 1,000 iterations
  // make 262.1 million, which kIsRate divides by the measured time.
  state.counters["Mpixel/s"] =
      benchmark::Counter((double)pixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// Source pixels per second, for a size that is no simple ratio either way.
void ResampleOurs(benchmark::State& state)
{
  // The arguments are the output size: 384 x 200 shrinks both axes and 1024 x 700 enlarges both.
  // The rate counts the 512 x 512 source pixels in either case, so it compares directly with the
  // copy.
  const int width = (int)state.range(0), height = (int)state.range(1);
  std::vector<uint8_t> out((size_t)width * height * 4);
  for (auto _ : state)
  {
    txImgResample(out.data(), width, height, SourcePixels().data(), kSide, kSide);
    benchmark::DoNotOptimize(out.data());
  }
  SetPixelRate(state, (size_t)kSide * kSide);
}

void SourceCopy(benchmark::State& state)
{
  CopyPlane(state, (size_t)kSide * kSide);
  SetPixelRate(state, (size_t)kSide * kSide);
}

BENCHMARK(ResampleOurs)->Name("ImgResample/ours")->Args({384, 200});
// SourceCopy ignores its arguments. They only put the same suffix on the name, since the table
// pairs ours with anchor by figure and suffix, here ImgResample/384/200.
BENCHMARK(SourceCopy)->Name("ImgResample/anchor")->Args({384, 200});
BENCHMARK(ResampleOurs)->Name("ImgResample/ours")->Args({1024, 700});
BENCHMARK(SourceCopy)->Name("ImgResample/anchor")->Args({1024, 700});

void QuantizeOurs(benchmark::State& state)
{
  const bool dither = state.range(0);
  std::vector<uint8_t> indices((size_t)kSide * kSide), palette(256 * 4);
  for (auto _ : state)
  {
    // The pointers are passed by address, so each pass points them at the preallocated buffers
    // again: one index byte a pixel and 256 entries of four bytes.
    uint8_t* indexPlane = indices.data();
    uint8_t* entries = palette.data();
    int colours = 256;
    txImgQuantize(SourcePixels().data(), kSide * kSide, kSide, &indexPlane, &entries, colours, dither);
    benchmark::DoNotOptimize(indices.data());
  }
  SetPixelRate(state, (size_t)kSide * kSide);
}

BENCHMARK(QuantizeOurs)->Name("ImgQuantize/ours")->Arg(0);
BENCHMARK(SourceCopy)->Name("ImgQuantize/anchor")->Arg(0);
BENCHMARK(QuantizeOurs)->Name("ImgQuantize/ours")->Arg(1);
BENCHMARK(SourceCopy)->Name("ImgQuantize/anchor")->Arg(1);
}  // namespace
