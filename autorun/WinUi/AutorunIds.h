// Resource numbers of the launcher.
#pragma once

#define IDS_CAPTION 1
#define IDS_TITLE 2
