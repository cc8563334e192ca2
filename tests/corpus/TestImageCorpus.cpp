// Files saved the way common imaging software saves them (written at test
// time by make_corpus.py), decoded by our decoders and compared with two
// reference decoders: the one that wrote the corpus, whose pixels come with
// each file, and stb_image where it reads the format.
#include <stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "RenderDll/Common/Effectors/EfTexSlot.h"
#include "tests/unit/ImageTest.h"

// Nothing here draws: the core's texture sequences only need the symbol.
int SEfTexSlot::mfSet(int)
{
  return 0;
}

namespace
{
namespace fs = std::filesystem;

constexpr int kStbJpegTolerance = 3;

struct SCorpusEntry
{
  std::string mName;
  bool mbAccept = false;
  bool mbAlphaZero = false;  // our decoders give alpha 0 for this kind
  int mnTolerance = 0;
  int mnRows = 0;            // rows from the top the reference decoded
  std::string mMessage;      // refusals: our error text
  std::string mReason;
};

struct SPixels
{
  int mnWidth = 0;
  int mnHeight = 0;
  TBytes mRgba;
};

TBytes ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ImageCorpusTest : public CImageTest
{
protected:
  // One folder per run, so runs of several checkouts at once keep apart.
  static fs::path Dir() { return fs::temp_directory_path() / ("tavro_image_corpus." + std::to_string(getpid())); }

  static void SetUpTestSuite()
  {
    fs::remove_all(Dir());
    const std::string command =
        std::string(TAVRO_CORPUS_PYTHON) + " " + TAVRO_CORPUS_SCRIPT + " " + Dir().string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    while (fgets(line, sizeof line, pipe))
      sGeneratorOutput += line;
    sbGenerated = pclose(pipe) == 0;
  }

  static void TearDownTestSuite() { fs::remove_all(Dir()); }

  static std::vector<SCorpusEntry> Manifest()
  {
    std::vector<SCorpusEntry> entries;
    std::ifstream in(Dir() / "manifest.txt");
    for (std::string line; std::getline(in, line);)
    {
      std::istringstream words(line);
      SCorpusEntry e;
      std::string verdict;
      words >> e.mName >> verdict;
      e.mbAccept = verdict == "accept";
      if (e.mbAccept)
      {
        std::string alpha;
        words >> alpha >> e.mnTolerance >> e.mnRows;
        e.mbAlphaZero = alpha == "zero";
      }
      else
      {
        std::string rest;
        std::getline(words, rest);
        const size_t bar = rest.find(" | ");
        e.mMessage = rest.substr(1, bar - 1);
        e.mReason = rest.substr(bar + 3);
      }
      entries.push_back(e);
    }
    return entries;
  }

  static SPixels Reference(const SCorpusEntry& e)
  {
    const TBytes dump = ReadAll(Dir() / (e.mName + ".rgba"));
    SPixels ref;
    if (dump.size() < 8)
      return ref;
    memcpy(&ref.mnWidth, dump.data(), 4);
    memcpy(&ref.mnHeight, dump.data() + 4, 4);
    ref.mRgba.assign(dump.begin() + 8, dump.end());
    return ref;
  }

  // stb_image's reading, or nothing where it does not read the variant: no
  // PCX at all, and Targa rows stored right to left come out mirrored.
  static SPixels Stb(const SCorpusEntry& e, const TBytes& data)
  {
    SPixels ref;
    const std::string ext = fs::path(e.mName).extension().string();
    if (ext == ".pcx" || e.mName.find("right_to_left") != std::string::npos)
      return ref;
    int components = 0;
    uint8_t* pixels = stbi_load_from_memory(data.data(), (int)data.size(), &ref.mnWidth, &ref.mnHeight,
                                            &components, 4);
    if (!pixels)
      return SPixels{};
    ref.mRgba.assign(pixels, pixels + (size_t)ref.mnWidth * ref.mnHeight * 4);
    stbi_image_free(pixels);
    return ref;
  }

  // Differences beyond the tolerance in the rows compared; the first few are
  // reported. Where our alpha is 0 by rule (PCX, GIF, colour-mapped Targa),
  // a pixel the reference made transparent has no colour worth comparing:
  // one reference keeps the palette's, the other clears it.
  static int Compare(const CImageFile& image, const SPixels& ref, const SCorpusEntry& e, const char* who,
                     int tolerance)
  {
    EXPECT_EQ(image.mWidth, ref.mnWidth) << who;
    EXPECT_EQ(image.mHeight, ref.mnHeight) << who;
    if (image.mWidth != ref.mnWidth || image.mHeight != ref.mnHeight)
      return 1;
    int wrong = 0;
    const int rows = std::min(e.mnRows, image.mHeight);
    for (int y = 0; y < rows; y++)
      for (int x = 0; x < image.mWidth; x++)
      {
        const TPixel got = PixelAt(image, x, y);
        const uint8_t* want = &ref.mRgba[((size_t)y * ref.mnWidth + x) * 4];
        bool bad = false;
        for (int c = 0; c < 3 && !(e.mbAlphaZero && want[3] == 0); c++)
          bad |= std::abs(got[c] - want[c]) > tolerance;
        bad |= got[3] != (e.mbAlphaZero ? 0 : want[3]);
        if (bad && wrong++ < 3)
          ADD_FAILURE() << who << ": pixel " << x << "," << y << " is " << got[0] << " " << got[1] << " " << got[2]
                        << " " << got[3] << ", the reference " << (int)want[0] << " " << (int)want[1] << " "
                        << (int)want[2] << " " << (int)want[3];
      }
    return wrong;
  }

  static inline bool sbGenerated = false;
  static inline std::string sGeneratorOutput;
};

TEST_F(ImageCorpusTest, EveryFileDecodesAsTheReferencesReadItOrIsAnExpectedRefusal)
{
  ASSERT_TRUE(sbGenerated) << sGeneratorOutput;
  const std::vector<SCorpusEntry> entries = Manifest();
  ASSERT_GT(entries.size(), 50u) << sGeneratorOutput;
  int stbCompared = 0;
  for (const SCorpusEntry& e : entries)
  {
    SCOPED_TRACE(e.mName);
    const TBytes data = ReadAll(Dir() / e.mName);
    TImage image = Decode(data);
    if (!e.mbAccept)
    {
      EXPECT_EQ(image, nullptr) << e.mReason;
      EXPECT_EQ(ErrorText(), e.mMessage) << e.mReason;
      continue;
    }
    ASSERT_NE(image, nullptr) << ErrorText();
    ExpectConsistent(image.get());
    EXPECT_EQ(Compare(*image, Reference(e), e, "writer's reader", e.mnTolerance), 0);
    const SPixels stb = Stb(e, data);
    if (!stb.mRgba.empty())
    {
      // stb_image has its own inverse DCT and chroma upsampling, not
      // libjpeg's, so its JPEG pixels differ by a little.
      const bool jpeg = fs::path(e.mName).extension() == ".jpg";
      EXPECT_EQ(Compare(*image, stb, e, "stb_image", jpeg ? kStbJpegTolerance : e.mnTolerance), 0);
      stbCompared++;
    }
  }
  // stb_image reads every Targa, GIF, PNG and JPEG of the corpus but the
  // mirrored ones.
  EXPECT_GT(stbCompared, 50);
}
}  // namespace
