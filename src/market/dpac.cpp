// The data list and the dpac reader: every listed file merged into one daily history.
#include "market/market.h"

char rdd_name[64];
char dpac_file[MAX_DPAC_FILES][DPAC_PATH_SIZE];
char stock_name[13];
int32_t *rdd_date, *rdd_op, *rdd_hp, *rdd_lp, *rdd_cp, *rdd_vol;
int16_t rdd_count;
int32_t last_date;
