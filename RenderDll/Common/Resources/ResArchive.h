// Packs read from the process-wide data archive when they are not found as
// loose files.
#pragma once

struct SResCacheItem;

// Reads the member named exactly like the slot's path from the data archive
// and keeps it as the slot's pack image. False when there is no archive or
// no such member.
bool ResOpenFromArchive(SResCacheItem& item);
