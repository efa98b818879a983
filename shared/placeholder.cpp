// The shared routines library; its modules sit beside this file.
namespace orv {}
