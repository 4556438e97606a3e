#pragma once
// RSharedTextFormat: a node's own text format as nodes and the records of
// their styles hold it: one shared copy-on-write instance for formats that
// read alike (RSharedRecord.h), so a record of a whole map's styles costs a
// pointer a node. RSameTextFormat compares every field a stored format
// keeps. Plain values; they cannot fail.
#include "render/RSpriteTextFormat.h"
#include "vevomap/document/RSharedRecord.h"

struct RSameTextFormat {
  bool operator()(const RSpriteTextFormat& a, const RSpriteTextFormat& b) const;
};

using RSharedTextFormat = RSharedRecord<RSpriteTextFormat, RSameTextFormat>;
