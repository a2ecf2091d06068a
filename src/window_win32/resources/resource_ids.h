#pragma once

// Shared by the resource script and the code.
#define applicationIconId 1
