// Shared by the message tests and their resource script.
#pragma once

#define LW_IDS_GREETING 101
#define LW_IDS_PLAIN    102
#define LW_IDS_MISSING  999
