// rcpcnv: converts an MKC text export into Dish-Keeper import format.

#include "driver/run.h"

int main(int argc, char** argv) { return rcpcnv::RunConverter(argc, argv); }
