// Uploads lightmaps to the OpenGL driver.
#pragma once

class CLightOGL
{
public:
  int mnUploaded = 0;
};
