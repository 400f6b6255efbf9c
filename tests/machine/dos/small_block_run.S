# SMALLRUN.COM: runs TVNPROG.COM in a memory block of a given size, and tells
# its return code and DOS's free memory before and after.
#
#   SMALLRUN paragraphs [words for TVNPROG.COM]
#
# The size is hexadecimal; the rest of the command tail goes to TVNPROG.COM.
# SMALLRUN shrinks its own block, then allocates the top of the free memory
# (last fit) so that the free block right above its own holds the given
# paragraphs, with that allocation's memory control block right behind it.
# DOS gives a .COM program the largest free block, so TVNPROG.COM starts there,
# and whatever it writes behind its block breaks the memory chain. It prints
#   "status XX" (the return code) and "free XXXX XXXX": the free paragraphs
# of the memory chain before and after the run, FFFF for a broken chain.
        .code16
        .section .text.entry, "ax"
        .globl  _start
_start:
        cld
        movw    $__stack_limit, %sp     # own stack at the end of the program
        movw    $0x81, %si              # the command tail
1:      lodsb
        cmpb    $' ', %al
        je      1b
        xorw    %bx, %bx                # the block size, hexadecimal
2:      movb    %al, %ah
        subb    $'0', %al
        cmpb    $9, %al
        jbe     3f
        movb    %ah, %al
        orb     $0x20, %al              # lower case
        subb    $'a', %al
        cmpb    $5, %al
        ja      4f
        addb    $10, %al
3:      shlw    $4, %bx
        orb     %al, %bl
        lodsb
        jmp     2b
4:      decw    %si
        movw    %bx, child_paragraphs
        movw    $child_tail + 1, %di    # the rest of the tail, up to its CR
        xorw    %cx, %cx
5:      lodsb
        stosb
        cmpb    $0x0D, %al
        je      6f
        incw    %cx
        jmp     5b
6:      movb    %cl, child_tail

        movw    $__stack_limit + 15, %bx
        shrw    $4, %bx
        movb    $0x4A, %ah              # shrink the own block (ES: the PSP)
        int     $0x21
        jc      setup_failed
        movw    $0x5801, %ax            # last fit
        movw    $2, %bx
        int     $0x21
        jc      setup_failed
        movw    $0xFFFF, %bx            # the largest free block, in BX
        movb    $0x48, %ah
        int     $0x21
        subw    child_paragraphs, %bx
        jbe     setup_failed
        decw    %bx                     # the control block of the part left free
        jz      setup_failed
        movb    $0x48, %ah
        int     $0x21
        jc      setup_failed
        movw    %ax, filler_segment
        movw    $0x5801, %ax            # first fit again
        xorw    %bx, %bx
        int     $0x21

        call    free_paragraphs
        movw    %ax, free_before
        movw    %cs, exec_block + 4
        movw    %cs, exec_block + 8
        movw    %cs, exec_block + 12
        movw    %sp, saved_sp
        movw    $program, %dx
        movw    $exec_block, %bx
        movw    $0x4B00, %ax
        int     $0x21
        movw    %cs, %bx                # DOS may return with the child's segments
        movw    %bx, %ss
        movw    %cs:saved_sp, %sp
        movw    %bx, %ds
        movw    %bx, %es
        jc      exec_failed
        movb    $0x4D, %ah              # the child's return code, in AL
        int     $0x21
        movb    %al, child_status
        call    free_paragraphs
        movw    %ax, free_after
        movw    filler_segment, %es
        movb    $0x49, %ah
        int     $0x21
        pushw   %cs
        popw    %es

        movw    $status_text, %dx
        call    print
        movb    child_status, %al
        call    print_hex8
        movw    $free_text, %dx
        call    print
        movw    free_before, %ax
        call    print_hex16
        movw    $blank_text, %dx
        call    print
        movw    free_after, %ax
        call    print_hex16
        movw    $line_end, %dx
        call    print
        movw    $0x4C00, %ax
        int     $0x21

exec_failed:
        pushw   %ax
        movw    $exec_failed_text, %dx
        call    print
        popw    %ax
        call    print_hex16
        movw    $line_end, %dx
        call    print
        movw    $0x4C02, %ax
        int     $0x21

setup_failed:
        movw    $setup_failed_text, %dx
        call    print
        movw    $0x4C03, %ax
        int     $0x21

# The free paragraphs of the memory chain in AX, FFFF when a block's signature
# is neither 'M' nor 'Z'. An allocation request first has DOS join adjacent
# free blocks, so a chain of the same memory sums alike however it was freed.
free_paragraphs:
        pushw   %es
        movw    $0xFFFF, %bx
        movb    $0x48, %ah
        int     $0x21
        movb    $0x52, %ah              # the list of lists, in ES:BX
        int     $0x21
        movw    %es:-2(%bx), %dx        # the first memory control block
        xorw    %ax, %ax
        movw    $1000, %cx
1:      movw    %dx, %es
        movb    %es:0, %bl
        cmpb    $'M', %bl
        je      2f
        cmpb    $'Z', %bl
        jne     3f
2:      cmpw    $0, %es:1               # owner 0: free
        jne     4f
        addw    %es:3, %ax
4:      cmpb    $'Z', %bl
        je      5f
        addw    %es:3, %dx
        incw    %dx
        loop    1b
3:      movw    $0xFFFF, %ax
5:      popw    %es
        ret

print:                                  # the "$"-terminated text at DX
        movb    $0x09, %ah
        int     $0x21
        ret

print_hex16:                            # AX
        pushw   %ax
        movb    %ah, %al
        call    print_hex8
        popw    %ax
print_hex8:                             # AL
        pushw   %ax
        shrb    $4, %al
        call    print_digit
        popw    %ax
print_digit:                            # the low nibble of AL
        andb    $0x0F, %al
        addb    $'0', %al
        cmpb    $'9', %al
        jbe     1f
        addb    $('A' - '9' - 1), %al
1:      movb    %al, %dl
        movb    $0x02, %ah
        int     $0x21
        ret

program:                .asciz  "TVNPROG.COM"
status_text:            .ascii  "status $"
free_text:              .ascii  "\r\nfree $"
blank_text:             .ascii  " $"
line_end:               .ascii  "\r\n$"
exec_failed_text:       .ascii  "exec failed $"
setup_failed_text:      .ascii  "setup failed\r\n$"

        .section .data
# The parameter block of INT 21h 4Bh: the parent's environment, the command
# tail and the two FCBs of the PSP; the segments are filled in before the call.
exec_block:
        .word   0
        .word   child_tail, 0
        .word   0x5C, 0
        .word   0x6C, 0
child_paragraphs:       .word   0
filler_segment:         .word   0
free_before:            .word   0
free_after:             .word   0
saved_sp:               .word   0
child_status:           .byte   0
child_tail:             .fill   128

        .section .note.GNU-stack, "", @progbits
