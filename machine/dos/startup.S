# Entry of TVNPROG.COM. DOS starts a .COM program at offset 0x100 with CS, DS,
# ES and SS all holding the program segment and SP near the segment's end.
        .code16
        .section .text.entry, "ax"
        .globl  _start
_start:
        cld
        movzwl  %sp, %esp               # the compiled code addresses the stack through ESP
        cmpl    $__stack_limit, %esp    # DOS gave less than the whole segment
        jb      no_memory
        movw    $__bss_start, %di       # the zero-filled data
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   DosStart                # ends the process with TvnMain's status

no_memory:
        movw    $no_memory_text, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21

no_memory_text:
        .ascii  "Not enough memory\r\n$"

        .section .note.GNU-stack, "", @progbits
