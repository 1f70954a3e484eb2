# The types of file the player opens, named once: the media controls report
# the media types (and open only files of them), the menu entry offers all.
set(ORVANE_MEDIA_TYPES
  audio/mpeg
  audio/x-mp2
  audio/x-wav
  video/x-msvideo
  audio/ogg
  audio/x-vorbis+ogg
  audio/flac
)
set(ORVANE_PLAYLIST_TYPES
  audio/x-mpegurl
  audio/x-scpls
  application/xspf+xml
)
