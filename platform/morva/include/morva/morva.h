// The whole utility library.
#pragma once

#include "morva/ua_buffer.h"
#include "morva/ua_char.h"
#include "morva/ua_codec.h"
#include "morva/ua_errors.h"
#include "morva/ua_files.h"
#include "morva/ua_keyval.h"
#include "morva/ua_list.h"
#include "morva/ua_log.h"
#include "morva/ua_mem.h"
#include "morva/ua_tabstr.h"
#include "morva/ua_tree.h"
#include "morva/ua_xpath.h"
