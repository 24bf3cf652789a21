#pragma once

// The one font of every text the game shows.
inline constexpr const char kGameFont[] = "mgenplus-2m-medium.ttf";
