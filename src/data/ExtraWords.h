#pragma once

#include <cstdint>

// Ids of Config_ExtraWords that the code shows. "{0}", "{1}"... in a text are filled by
// GameLanguage::Format, so each language puts the figures where its sentence wants them.
enum ExtraWord : int32_t {
  SPONSORED_VIDEO = 20001,
  SPONSORED_PAGE = 20002,
  ALBUM_FOUND = 20003,
  AD_CLOSE_PAGE = 20004,
  AD_REWARD_IN = 20005,
  AD_REWARD_EARNED = 20006,
  AD_BANNER = 20007,
  SHARE_COPIED = 20008,
  SOUND_ON = 20009,
  SOUND_OFF = 20010,
  PAUSED = 20011,
  PAUSE_HINT = 20012,
  KEYS_TITLE = 20013,
  KEY_STEER = 20014,
  KEY_MAIN = 20015,
  KEY_BACK = 20016,
  KEY_PAUSE = 20017,
  KEY_SOUND = 20018,
  KEY_HELP = 20019,
  KEY_FULLSCREEN = 20020,
  KEY_PAD_STEER = 20021,
  KEY_PAD_BUTTONS = 20022,
  SAVE_READ_ONLY = 20023,
  SAVE_DAMAGED = 20024,
  SAVE_DAMAGED_AND_BACKUP = 20025,
  SAVE_RESTORED = 20026,
  SAVE_REPAIRED_TITLE = 20027,
  BUTTON_OK = 20028,
  UNIT_LENGTH = 20029,
  UNIT_WEIGHT = 20030,
  UNIT_INCOME = 20031,
  UNIT_LEVEL = 20032,
  UNIT_MULTIPLE = 20033,
  UNIT_ALBUM_MULTIPLE = 20034,
  UNIT_HOURS_MINUTES = 20035,
  UNIT_MINUTES_SECONDS = 20036,
  UNIT_SECONDS = 20037,
  // The desktop's focus, pause and key cards, and the marks over art.
  RESUME = 20039,
  KEY_FRAMES = 20040,
  KEY_FOCUS = 20041,
  BADGE_NEW = 20042,
  // The save notices of a failing write and of a save restored from its backups.
  SAVE_WRITE_FAILED = 20043,
  SAVE_EMPTY_RESTORED = 20044,
  SAVE_DISK_FULL = 20045,
  SAVE_BROWSER_REFUSED = 20046,
  // The desktop's music and effects volumes.
  MUSIC_VOLUME = 20047,
  EFFECTS_VOLUME = 20048,
  // Why a write of the save failed, as the strip says it.
  SAVE_REASON_FULL = 20049,
  SAVE_REASON_READ_ONLY = 20050,
  SAVE_REASON_IO = 20051,
  // The key card's line for the volume keys.
  KEY_VOLUME = 20052,
};
