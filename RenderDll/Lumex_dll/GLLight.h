// Uploads lightmaps to the OpenGL driver and updates their changed
// rectangles (dynamic light styles) from the level's stored texels.
#pragma once

#include <cstdint>

struct STexture;

inline constexpr int kLightmapSize = 128;
inline constexpr int kLightmapMax = 512;
// Internal format of an uploaded lightmap: RGB.
inline constexpr int kLightmapInternalFormat = 3;

// One change of a lightmap: RGB samples of a rectangle, added scaled by a
// colour to what the level stores. Records are chained.
struct SLightChange
{
  float mScale[3];
  int mnX, mnY, mnWidth, mnHeight;  // in the lightmap
  const uint8_t* mpSamples;         // mnWidth x mnHeight RGB samples, row by row
  SLightChange* mpNext;
};

// A rectangle of a lightmap: x, y, width, height.
struct SLightRect
{
  int mnX, mnY, mnWidth, mnHeight;
};

class CLightOGL
{
public:
  // Starts a level's lightmaps from the first name again.
  void mfResetBlocks();
  // 128 x 128 RGBA bytes under the next name; the texture registered for it.
  STexture* mfUploadBlock(const uint8_t* pixels);
  // Adds `changes` to the stored texels of a lightmap and uploads the
  // rectangle they cover. Rectangles are clipped to the lightmap.
  void mfUpdateBlock(int lightmap, const SLightChange* changes);

  // Where the level keeps its lightmaps' texels: `count` blocks of
  // 128 x 128 RGBA bytes; updates start from them, reloads upload them again.
  void mfSetLevelTexels(const uint8_t* texels, int count);
  // A change waiting for the lightmap's next bind (null clears it).
  void mfSetPending(int lightmap, SLightChange* changes);
  SLightChange* mfPending(int lightmap) const;

  // The union of the changes' rectangles within the lightmap; false when
  // it is empty.
  static bool mfChangedRect(const SLightChange* changes, SLightRect& rect);
  // The texels of `rect` (RGBA, rect-sized rows) from the stored RGBA
  // lightmap plus every change, each channel kept within 0..255 with the
  // colour's hue kept when it saturates.
  static void mfCompose(const uint8_t* stored, const SLightChange* changes, const SLightRect& rect, uint8_t* out);

  int mnNextName = 0;
  int mnUploaded = 0;
  int mnInternalFormat = kLightmapInternalFormat;
  STexture* mpTextures[kLightmapMax] = {};
  SLightChange* mpPending[kLightmapMax] = {};
  const uint8_t* mpLevelTexels = nullptr;
  int mnLevelTexels = 0;
};

// The renderer's uploader (made with the render buffer), or null.
CLightOGL* GLLights();
class CRender3DOpenGL;
// Made and freed with the render buffer; installs the texture manager's
// lightmap hooks.
void GLLightsCreate(CRender3DOpenGL* gl);
void GLLightsFree(CRender3DOpenGL* gl);
