// The atlas tool's picture as a PNG file, through libpng where the atlas
// was built with it (ADAMOPT_HAVE_PNG).
#ifndef ADAMOPT_TOOLS_ATLASPNG_H
#define ADAMOPT_TOOLS_ATLASPNG_H

#include <app/atlascolours.h>

#ifdef ADAMOPT_HAVE_PNG
// The picture as an 8-bit RGB PNG, its top row the map's top (the last
// record row); false, said on standard error, if it cannot be written.
bool writePng(const char* name, const adamopt::app::Picture& picture, adamopt::app::MapSize size);
#endif

#endif
